// Command 40044: the page a browser serving "NETSCAPE" shows becomes an item of the main group;
// the answer's parts, its limits, and what happens without a browser.
#include "tests/bar/drop/bar_drop_fixture.h"

#include "bar/netscape_page.h"
#include "platform/ipc/dde_server.h"

#include <atomic>
#include <mutex>

using namespace droptest;
using namespace platform;

namespace {

// Checks how a browser's window-info answer is split into address and title, then how command
// 40044 turns that answer into an item. The parser is tested alone with a table of answers. The
// other tests start a DDE server under the browser's name, send the command to the bar and look at
// the item, the saved count and the message boxes. serve() must come before the command, because
// the request is made while the command is handled.
struct ParseCase {
    const char *what;
    QByteArray answer;
    QString address;
    QString title;
};

TEST(WindowInfo, TheAnswersAddressAndTitle)
{
    const QByteArray longTitle(3000, 't');
    // The opening quote and the 18-character prefix plus 2100 letters put the comma at byte offset
    // 2120. The cut at 2000 bytes comes first, so no comma is seen and the remaining text is all
    // address.
    QByteArray late = "\"https://e.example/" + QByteArray(2100, 'a') + "\",\"Late\"";
    // The first comma divides the answer. The address keeps its quotes, while the title loses the
    // outer pair, so "A, B","frame" becomes A, B","frame. Byte arrays with an embedded NUL need
    // their length spelled out.
    const ParseCase cases[] = {
        {"address and title", "\"https://example.org/page\",\"Example Page\"",
         "\"https://example.org/page\"", "Example Page"},
        {"no comma: all address", "https://e.example/nocomma", "https://e.example/nocomma", ""},
        {"a title of more parts keeps them", "\"u\",\"A, B\",\"frame\"", "\"u\"", "A, B\",\"frame"},
        {"nothing after the comma", "\"u\",", "\"u\"", ""},
        {"the title at most 400 characters", "\"u\",\"" + longTitle + "\"", "\"u\"",
         QString(400, 't')},
        {"only the first 2000 bytes count", late, QString::fromUtf8(late.left(2000)), ""},
        {"the text ends at a NUL", QByteArray("\"u\",\"T\"\0,garbage", 17), "\"u\"", "T"},
        {"empty", "", "", ""},
    };
    for (const ParseCase &c : cases) {
        const WindowInfo info = parseWindowInfo(c.answer);
        EXPECT_EQ(info.address, c.address) << c.what;
        EXPECT_EQ(info.title, c.title) << c.what;
    }
}

class NetscapePage : public BarDropTest {
protected:
    // A browser that answers the window-info request with `answer` (nullopt: refuses it).
    void serve(std::optional<QByteArray> answer)
    {
        answer_ = std::move(answer);
        DdeServiceHandlers handlers;
        handlers.acceptTopic = [](const QString &topic) { return topic == "WWW_GetWindowInfo"; };
        handlers.request = [this](const QString &topic, const QString &item, UINT format)
            -> std::optional<QByteArray> {
            // Guards asked_, which the test reads through asked() under the same lock.
            std::lock_guard lock(mutex_);
            asked_ = topic + "|" + item + "|" + QString::number(format);
            return answer_;
        };
        server_ = std::make_unique<DdeServer>("NETSCAPE", handlers);
        ASSERT_TRUE(server_->isServing()) << server_->errorString().toStdString();
    }
    QString asked()
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    void TearDown() override
    {
        // The server goes first because its handler uses this fixture's members. Left to the
        // destructor, mutex_ and asked_ would be destroyed before server_, which is declared above
        // them.
        server_.reset();
        BarDropTest::TearDown();
    }

    std::unique_ptr<DdeServer> server_;
    std::mutex mutex_;
    std::optional<QByteArray> answer_;
    QString asked_;
};

TEST_F(NetscapePage, ThePageShownLandsInTheMainGroupWhateverGroupIsShown)
{
    bartest::addGroup(bar(), 4, "Other");
    // Another group is shown, so an item added to the current group would be caught by the check
    // of group 0.
    bar()->ShowGroup(4);
    serve(QByteArray("\"https://example.org/news\",\"Today's News\""));

    bar()->SendMessage(WM_COMMAND, 40044);

    // Topic, item and format of the request, joined by bars in the handler.
    EXPECT_EQ(asked(), "WWW_GetWindowInfo|0xFFFFFFFF|1");
    EXPECT_EQ(bar()->CurrentGroup, 4);
    const std::vector<BarItem *> main = itemsOf(bar(), 0);
    // The group item "Other" belongs to the main group too, so the page comes second.
    ASSERT_EQ(main.size(), 2u);
    const BarItem *page = main[1];
    EXPECT_EQ(page->TheApp, "QORURL");
    EXPECT_EQ(page->CommandLine, "\"https://example.org/news\"");
    EXPECT_EQ(page->Name, "Today's News");
    EXPECT_EQ(page->StartupPath, "");
    EXPECT_EQ(page->ShowState, 1);
    EXPECT_EQ(page->Priority, 0x20u);
    EXPECT_EQ(savedItemCount(), 2);
    EXPECT_TRUE(responder.requests().empty());
}

TEST_F(NetscapePage, AnAnswerWithoutACommaIsAllAddress)
{
    serve(QByteArray("https://e.example/plain"));
    bar()->SendMessage(WM_COMMAND, 40044);
    ASSERT_EQ(bar()->Items.size(), 1u);
    EXPECT_EQ(bar()->Items[0]->CommandLine, "https://e.example/plain");
    EXPECT_EQ(bar()->Items[0]->Name, "QORURL") << "no title: the default name";
}

// 2500 letters push the comma past the 2000-byte cut, so the title is lost. What is left is an
// address of 2000 bytes, over the 500 that an item may hold, and the item is refused with a
// message.
TEST_F(NetscapePage, AnAnswerOverTheLimitIsCutAndAnAddressTooLongToKeepIsRefused)
{
    serve("\"https://e.example/" + QByteArray(2500, 'a') + "\",\"Never seen\"");
    responder.answerMessageBox(IDOK);
    bar()->SendMessage(WM_COMMAND, 40044);
    EXPECT_TRUE(bar()->Items.empty());
    ASSERT_EQ(responder.messageTexts().size(), 1u);
    EXPECT_TRUE(responder.messageTexts()[0].contains("longer than 500 bytes"));
}

TEST_F(NetscapePage, WithoutABrowserOrAnAnswerNothingIsAdded)
{
    responder.answerMessageBox(IDOK);
    bar()->SendMessage(WM_COMMAND, 40044);
    ASSERT_EQ(responder.requests().size(), 1u);
    EXPECT_TRUE(responder.requests()[0].text.startsWith("No web browser answered as \"NETSCAPE\""));

    // Now a server answers to the name but refuses the request, which gives a different message
    // from having no server at all.
    serve(std::nullopt);
    responder.answerMessageBox(IDOK);
    bar()->SendMessage(WM_COMMAND, 40044);
    // Requests accumulate over the test, so the second box is at index 1.
    ASSERT_EQ(responder.requests().size(), 2u);
    EXPECT_EQ(responder.requests()[1].text, "The web browser did not tell which page it shows.");
    EXPECT_TRUE(bar()->Items.empty());
}

}  // namespace
