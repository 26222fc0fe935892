// MiniQOR, the resource companion of QorDock. It answers the bar's resource query; the bar
// starts it hidden at start-up and closes it when it leaves.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: miniqor\nThe resource companion of QorDock; the bar starts it.");
        return 0;
    }
    return 0;
}
