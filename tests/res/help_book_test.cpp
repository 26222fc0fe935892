// The help book that ships beside the program: every topic the program opens is there once,
// every link of the book leads somewhere, the pages are well-formed and self-contained, and what
// the book quotes from the screen (menu entries, buttons, captions, messages, command numbers,
// the --help text) is what the program shows.
#include "app/command_line.h"
#include "platform/res/resource_script.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace platform;

namespace {

// The path ends in a slash, so file names are appended to it directly. It points into the source
// tree through QD_SOURCE_DIR, which must be a string literal for the two parts to join.
const QString bookDir = QStringLiteral(QD_SOURCE_DIR "/res/help/");

std::string str(const QString &s) { return s.toStdString(); }

// The element and attribute names are held in lower case, the target exactly as written. The line
// is where the reader stood once it had read the start tag, so a tag spread over several lines is
// reported near its end.
struct Link {
    QString element;   // "a", "link", "img" ...
    QString attribute; // "href" or "src"
    QString target;
    qint64 line = 0;
};

struct CommandRow {
    // Stays 0 when the text of the command cell is not a number, since the conversion reports no
    // error of its own.
    int number = 0;
    QStringList texts;   // the screen texts quoted in the row
    qint64 line = 0;
};

// What the tests need of one page, read with an XML reader: the book is written so that it also
// parses as XML, which catches unclosed and misnested elements.
struct Page {
    // Empty when the whole page was read. After an error the other fields still hold what came
    // before it, so a test that needs the complete page must check this first.
    QString error;
    qint64 errorLine = 0;
    QString rootElement;
    QString lang;
    QString title;
    bool hasCharset = false;
    // Maps an id to the number of its uses, because a plain set would hide a duplicate.
    std::map<QString, int> ids;
    std::vector<Link> links;
    QStringList forbidden;         // scripts, handlers, embedded objects
    QStringList screenTexts;       // class "ui": quoted from the resource script
    std::vector<CommandRow> commandRows;
    QStringList topSections;       // ids of the sections directly inside <main>
    // Stored without the leading "#", so that they compare directly with topSections.
    std::set<QString> contentsTargets;   // fragments linked from nav#contents
    std::map<QString, QString> preById;
};

// Compares whole words of the class attribute: "ui wide" has the class "ui", but "uiwide" does
// not. An element without a class attribute gives an empty list and so false.
bool hasClass(const QXmlStreamAttributes &attributes, const QString &name)
{
    const QStringList classes = attributes.value(QLatin1String("class")).toString().split(
        QLatin1Char(' '), Qt::SkipEmptyParts);
    return classes.contains(name);
}

// Reads the page in one pass. The stack holds the names of the open elements, and a region of
// interest (a screen text, the contents, a pre, a command cell) is remembered by the stack size at
// its start tag. When an end tag brings the stack back to that size, the region is complete. A
// depth of -1 means that no such region is open, as a stack size cannot be negative.
Page readPage(const QString &path)
{
    Page page;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = QStringLiteral("cannot open ") + path;
        return page;
    }
    QXmlStreamReader xml(&file);
    QStringList stack;
    QString screenText;
    int screenDepth = -1;    // stack depth of the open class="ui" element
    int navDepth = -1;       // stack depth of nav#contents
    int preDepth = -1;
    QString preId, preText;
    bool inTitle = false;
    bool inRow = false;
    bool rowHasCommand = false;
    CommandRow row;
    int commandDepth = -1;
    QString commandText;

    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString().toLower();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (stack.isEmpty()) {
                page.rootElement = name;
                page.lang = attributes.value(QLatin1String("lang")).toString();
            }
            // The names are lowered before they are compared, so an upper-case ID or HREF is
            // gathered like a lower-case one.
            for (const QXmlStreamAttribute &a : attributes) {
                const QString attribute = a.name().toString().toLower();
                if (attribute == QLatin1String("id"))
                    ++page.ids[a.value().toString()];
                // Matches by prefix, so onclick, onload and other handlers need no list; in turn,
                // no harmless attribute whose name starts with "on" can be used in the book.
                if (attribute.startsWith(QLatin1String("on")))
                    page.forbidden << name + QLatin1Char(' ') + attribute;
                if (attribute == QLatin1String("href") || attribute == QLatin1String("src"))
                    page.links.push_back(Link{name, attribute, a.value().toString(), xml.lineNumber()});
            }
            if (name == QLatin1String("script") || name == QLatin1String("iframe")
                || name == QLatin1String("object") || name == QLatin1String("embed"))
                page.forbidden << name;
            if (name == QLatin1String("meta") && attributes.hasAttribute(QLatin1String("charset")))
                page.hasCharset = true;
            if (name == QLatin1String("title"))
                inTitle = true;
            // The current element is not on the stack yet, so the last name there is its parent. A
            // section deeper inside main is not a topic. One without an id is still added, as an
            // empty string, for the contents test to report.
            if (name == QLatin1String("section") && !stack.isEmpty() && stack.last() == QLatin1String("main"))
                page.topSections << attributes.value(QLatin1String("id")).toString();
            if (name == QLatin1String("nav") && attributes.value(QLatin1String("id")) == QLatin1String("contents"))
                navDepth = int(stack.size());
            if (navDepth >= 0 && name == QLatin1String("a")) {
                const QString href = attributes.value(QLatin1String("href")).toString();
                if (href.startsWith(QLatin1Char('#')))
                    page.contentsTargets.insert(href.mid(1));
            }
            if (name == QLatin1String("pre") && attributes.hasAttribute(QLatin1String("id"))) {
                preDepth = int(stack.size());
                preId = attributes.value(QLatin1String("id")).toString();
                preText.clear();
            }
            if (name == QLatin1String("tr")) {
                inRow = true;
                rowHasCommand = false;
                // Starting from a fresh row keeps the texts of the previous one out of it.
                row = CommandRow{0, {}, xml.lineNumber()};
            }
            if (inRow && name == QLatin1String("td") && hasClass(attributes, QStringLiteral("command"))) {
                commandDepth = int(stack.size());
                commandText.clear();
            }
            if (hasClass(attributes, QStringLiteral("ui"))) {
                screenDepth = int(stack.size());
                screenText.clear();
            }
            // Pushed only after the depths above were taken, so a saved depth counts the ancestors
            // without the element itself.
            stack << name;
        } else if (xml.isCharacters()) {
            // The reader may deliver one run of text in several pieces, and child elements split
            // it too, so the pieces are appended. One piece can go to several buffers at once,
            // such as a screen text inside a table row's command cell.
            const QString text = xml.text().toString();
            if (inTitle)
                page.title += text;
            if (screenDepth >= 0)
                screenText += text;
            if (preDepth >= 0)
                preText += text;
            if (commandDepth >= 0)
                commandText += text;
        } else if (xml.isEndElement()) {
            // The pop must come before the comparisons below. A span inside html, body and p is
            // saved with depth 3, and its end tag leaves 3 names again. A b inside that span ends
            // at depth 4 and so does not close it.
            stack.removeLast();
            const int depth = int(stack.size());
            const QString name = xml.name().toString().toLower();
            if (name == QLatin1String("title"))
                inTitle = false;
            if (depth == screenDepth) {
                page.screenTexts << screenText;
                if (inRow)
                    row.texts << screenText;
                screenDepth = -1;
            }
            if (depth == navDepth)
                navDepth = -1;
            if (depth == preDepth) {
                page.preById[preId] = preText;
                preDepth = -1;
            }
            if (depth == commandDepth) {
                row.number = commandText.trimmed().toInt();
                rowHasCommand = true;
                commandDepth = -1;
            }
            if (name == QLatin1String("tr")) {
                // Rows without a command cell, such as heading rows, are dropped here.
                if (rowHasCommand)
                    page.commandRows.push_back(row);
                inRow = false;
            }
        }
    }
    // A parse error also ends the loop above, so it can be told from a normal end only here.
    if (xml.hasError()) {
        page.error = xml.errorString();
        page.errorLine = xml.lineNumber();
    }
    return page;
}

QStringList bookPages()
{
    QStringList pages;
    QDirIterator it(bookDir, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        pages << it.next();
    // The order in which a directory is listed is not defined; sorting makes the failures appear
    // in the same order on each run.
    pages.sort();
    return pages;
}

// Tells an outside address from a path in the book. "mailto:x" and "//host/x" count as outside.
// "page.html#a:b" does not, because "#" cannot stand in a scheme and the colon comes after it.
bool hasScheme(const QString &target)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return target.startsWith(QLatin1String("//")) || scheme.match(target).hasMatch();
}

// A screen text as the user reads it: mnemonic markers gone ("&&" is a literal "&"), line breaks
// and runs of spaces as single spaces.
QString asShown(QString text, bool resourceText)
{
    if (resourceText) {
        QString plain;
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&')) {
                // Both characters of a pair are consumed together, so "&&&&" becomes "&&". A
                // single marker is dropped: "Cu&t" becomes "Cut".
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                    plain += QLatin1Char('&'), ++i;
                continue;
            }
            plain += text[i];
        }
        text = plain;
    }
    return text.simplified();
}

// The label and its key are separate texts, because the book may quote either: "&Close\tAlt+F4"
// adds "Close" and "Alt+F4". Submenus are added by recursion.
void addMenuTexts(const std::vector<MenuItemTemplate> &items, std::set<QString> *texts)
{
    for (const MenuItemTemplate &item : items) {
        for (const QString &part : item.text.split(QLatin1Char('\t')))
            texts->insert(asShown(part, true));
        addMenuTexts(item.children, texts);
    }
}

// Every text the resource script puts on the screen.
std::set<QString> resourceTexts()
{
    std::set<QString> texts;
    const ResourceScript &rc = resources();
    // Ampersands in the string table are plain characters, as in "Titles & Tabs", so they are kept
    // here, while menu and dialog texts lose their markers.
    for (const auto &[id, text] : rc.strings())
        texts.insert(asShown(text, false));
    for (const MenuTemplate &menu : rc.menus())
        addMenuTexts(menu.items, &texts);
    for (const DialogTemplate &dialog : rc.dialogs()) {
        texts.insert(asShown(dialog.caption, true));
        for (const ControlTemplate &control : dialog.controls)
            texts.insert(asShown(control.text, true));
    }
    // Separators, edit fields and pages without a caption add an empty text. Left in, it would let
    // an empty quotation in the book pass as a text of the program.
    texts.erase(QString());
    return texts;
}

// A multimap is needed because menus share ids under different labels: 40021 is "Copy Item To..."
// in one menu and "Copy..." in another. Popups add no entry themselves, but their children are
// visited.
void collectMenuCommands(const std::vector<MenuItemTemplate> &items, std::multimap<int, QString> *commands)
{
    for (const MenuItemTemplate &item : items) {
        if (item.kind == MenuItemTemplate::Kind::Command)
            commands->emplace(item.id, asShown(item.text.section(QLatin1Char('\t'), 0, 0), true));
        collectMenuCommands(item.children, commands);
    }
}

// The help contexts the program's own code opens, besides those it is known to open. Context 0
// asks for the contents, which is the page itself.
std::set<int> contextsOpenedByTheProgram()
{
    // The scan below finds only numbers written out in a call. A context passed through a variable
    // or a named constant has to be listed here to be tested.
    std::set<int> contexts{22, 35, 150, 181};
    // The number lands in group 1 for a call such as openHelp(35) and in group 2 for
    // "HELP_CONTEXT, 35". The other group is then empty, which is how the loop below chooses
    // between them.
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:ShowHelpTopic|openHelp|openHelpBook|helpBookUri)\\s*\\(\\s*(\\d+)\\s*\\)"
        "|\\bHELP_CONTEXT\\s*,\\s*(\\d+)"));
    // A source folder that is not named here is not searched, and a missing one simply yields no
    // files.
    for (const char *folder : {"app", "bar", "items", "launch", "tools", "progman", "prefs"}) {
        QDirIterator it(QStringLiteral(QD_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile source(it.next());
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                const int context = (match.captured(1).isEmpty() ? match.captured(2) : match.captured(1)).toInt();
                if (context > 0)
                    contexts.insert(context);
            }
        }
    }
    return contexts;
}

// Parses the index page once for the whole suite and gives the tests read-only access to it. Tests
// that cover all pages read them again through readPage.
class HelpBook : public ::testing::Test {
protected:
    static void SetUpTestSuite() { index_ = new Page(readPage(bookDir + QStringLiteral("index.html"))); }
    static void TearDownTestSuite()
    {
        delete index_;
        index_ = nullptr;
    }
    const Page &index() const { return *index_; }

private:
    static Page *index_;
};

Page *HelpBook::index_ = nullptr;

TEST_F(HelpBook, EveryPageIsWellFormedAndNamesItsLanguageTitleAndCharset)
{
    const QStringList pages = bookPages();
    // Without this check a wrong or empty folder would let the loop run zero times and the test
    // pass.
    ASSERT_TRUE(pages.contains(bookDir + QStringLiteral("index.html")));
    for (const QString &path : pages) {
        const Page page = readPage(path);
        EXPECT_TRUE(page.error.isEmpty()) << str(path) << ":" << page.errorLine << ": " << str(page.error);
        EXPECT_EQ(page.rootElement, QStringLiteral("html")) << str(path);
        EXPECT_FALSE(page.lang.isEmpty()) << str(path);
        EXPECT_FALSE(page.title.trimmed().isEmpty()) << str(path);
        EXPECT_TRUE(page.hasCharset) << str(path);
    }
}

TEST_F(HelpBook, EveryContextTheProgramOpensHasItsAnchorExactlyOnce)
{
    // An index that broke off at an error would make all the later anchors look missing, so the
    // parse is checked first.
    ASSERT_TRUE(index().error.isEmpty()) << str(index().error);
    for (int context : contextsOpenedByTheProgram()) {
        const QString id = QStringLiteral("context-%1").arg(context);
        const auto it = index().ids.find(id);
        EXPECT_TRUE(it != index().ids.end() && it->second == 1) << str(id);
    }
}

TEST_F(HelpBook, NoIdIsUsedTwice)
{
    // Ids are counted for one page at a time; two pages may use the same id.
    for (const QString &path : bookPages())
        for (const auto &[id, count] : readPage(path).ids)
            EXPECT_EQ(count, 1) << str(path) << ": id " << str(id);
}

TEST_F(HelpBook, EveryLinkLeadsToAPartOrAFileOfTheBook)
{
    const QDir book(bookDir);
    for (const QString &path : bookPages()) {
        const Page page = readPage(path);
        const QDir here = QFileInfo(path).absoluteDir();
        for (const Link &link : page.links) {
            const std::string where = str(path) + ":" + std::to_string(link.line) + " " + str(link.target);
            if (link.element == QLatin1String("a") && hasScheme(link.target))
                continue;   // a page elsewhere, which a reader may follow or not
            ASSERT_FALSE(hasScheme(link.target)) << "an outside resource: " << where;
            ASSERT_FALSE(link.target.isEmpty()) << where;
            // "other.html#part" gives the file "other.html" and the fragment "part". "#part" gives
            // an empty file, and the target then stays the page that holds the link.
            const QString file = link.target.section(QLatin1Char('#'), 0, 0);
            const QString fragment = link.target.contains(QLatin1Char('#'))
                                         ? link.target.section(QLatin1Char('#'), 1) : QString();
            QString target = path;
            if (!file.isEmpty()) {
                // The canonical path is empty when the file does not exist. It also resolves ".."
                // and symbolic links, so the check below judges where the link really ends.
                target = QFileInfo(here.filePath(file)).canonicalFilePath();
                ASSERT_FALSE(target.isEmpty()) << "no such file: " << where;
                EXPECT_FALSE(book.relativeFilePath(target).startsWith(QLatin1String("..")))
                    << "outside the book: " << where;
            }
            if (!fragment.isEmpty()) {
                ASSERT_TRUE(target.endsWith(QLatin1String(".html"))) << where;
                // Only saves a second reading of the same page. If the two paths merely differ in
                // spelling, the page is read again with the same result.
                const Page linked = target == path ? page : readPage(target);
                EXPECT_EQ(linked.ids.count(fragment), 1u) << "no such part: " << where;
            }
        }
    }
}

TEST_F(HelpBook, HasNoScriptsAndLoadsNothingFromOutside)
{
    for (const QString &path : bookPages())
        EXPECT_TRUE(readPage(path).forbidden.isEmpty())
            << str(path) << ": " << str(readPage(path).forbidden.join(QStringLiteral(", ")));
    QDirIterator it(bookDir, {QStringLiteral("*.css")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile css(it.next());
        ASSERT_TRUE(css.open(QIODevice::ReadOnly));
        // The style sheet is searched as plain text, so these words may not appear in its comments
        // either.
        const QString text = QString::fromUtf8(css.readAll());
        EXPECT_FALSE(text.contains(QLatin1String("url("), Qt::CaseInsensitive)) << str(css.fileName());
        EXPECT_FALSE(text.contains(QLatin1String("@import"), Qt::CaseInsensitive)) << str(css.fileName());
    }
}

TEST_F(HelpBook, TheContentsLeadToEveryTopic)
{
    ASSERT_FALSE(index().topSections.isEmpty());
    for (const QString &section : index().topSections) {
        EXPECT_FALSE(section.isEmpty()) << "a topic without an id";
        EXPECT_TRUE(index().contentsTargets.count(section)) << "not in the contents: " << str(section);
    }
    // Together with the loop above this makes the two sets equal: no topic is left out of the
    // contents, and no entry points to a nested or unknown part.
    for (const QString &target : index().contentsTargets)
        EXPECT_TRUE(index().topSections.contains(target)) << "the contents lead inside a topic: " << str(target);
}

TEST_F(HelpBook, ScreenTextsAreQuotedAsTheProgramShowsThem)
{
    const std::set<QString> shown = resourceTexts();
    // A script that failed to load would otherwise show up as a long list of wrong quotations.
    ASSERT_GT(shown.size(), 100u);
    ASSERT_FALSE(index().screenTexts.isEmpty());
    for (const QString &text : index().screenTexts)
        EXPECT_TRUE(shown.count(asShown(text, false))) << "not a text of the program: \"" << str(text) << "\"";
}

TEST_F(HelpBook, CommandNumbersAreThoseOfTheMenuEntries)
{
    std::multimap<int, QString> commands;
    for (const MenuTemplate &menu : resources().menus())
        collectMenuCommands(menu.items, &commands);
    ASSERT_FALSE(index().commandRows.empty());
    for (const CommandRow &row : index().commandRows) {
        EXPECT_FALSE(row.texts.isEmpty()) << "line " << row.line;
        bool found = false;
        // One matching label among all the entries with this number is enough. The row's texts are
        // compared as they stand in the page, so a label there must not be broken over two lines.
        for (auto [it, end] = commands.equal_range(row.number); it != end; ++it)
            found = found || row.texts.contains(it->second);
        EXPECT_TRUE(found) << "line " << row.line << ": " << row.number << " is not "
                           << str(row.texts.join(QStringLiteral(" / ")));
    }
}

TEST_F(HelpBook, TheCommandLineTopicShowsWhatHelpPrints)
{
    const auto it = index().preById.find(QStringLiteral("qordock-help"));
    ASSERT_TRUE(it != index().preById.end());
    // The comparison is exact, spaces and line ends included. An XML reader keeps a line break
    // directly after the pre start tag, although a browser drops it, so the text has to begin
    // right behind the tag.
    EXPECT_EQ(str(it->second), str(commandLineHelp()));
}

}  // namespace
