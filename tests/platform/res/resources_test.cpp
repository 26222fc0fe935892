// The program's own embedded script: read once, its strings and its pictures.
#include "platform/res/resource_script.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The program reads the script the build packed, and it is the script it carries.
TEST(ResourcesTest, TheProgramReadsItsScriptPackedAndItIsTheScriptItCarries)
{
    // A path starting with ":/" is looked up in the resources compiled into the executable, so no
    // file on disk is involved.
    QFile packed(QStringLiteral(":/packed/qordock.rcpack"));
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ResourceScript::unpack(packed.readAll()));
    QFile text(QStringLiteral(":/qordock.rc"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    ResourceError error;
    const std::optional<ResourceScript> script = ResourceScript::parse(text.readAll(), &error);
    ASSERT_TRUE(script);
    EXPECT_FALSE(script->dialogs().empty());
    // Ties the two embedded copies together: a pack built from an older text would differ here.
    EXPECT_TRUE(resources() == *script);
}

TEST(ResourcesTest, EmbeddedScriptIsReadOnceAndWhole)
{
    QFile file(QStringLiteral(":/qordock.rc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ResourceError error;
    const auto parsed = ResourceScript::parse(file.readAll(), &error);
    ASSERT_TRUE(parsed.has_value()) << error.line << ": " << error.message.toStdString();

    // The vector gets its full size before the threads start. Each thread writes only its own
    // element, so no lock is needed as long as the vector is not resized meanwhile.
    std::vector<const ResourceScript *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &resources(); });
    // Joining comes before the reads below; it makes the threads' writes visible here.
    for (std::thread &t : threads)
        t.join();
    // Addresses are compared, not contents: a second script with equal contents would still fail.
    for (const ResourceScript *s : seen)
        EXPECT_EQ(s, &resources());

    const ResourceScript &r = resources();
    EXPECT_EQ(r.strings(), parsed->strings());
    EXPECT_EQ(r.menus().size(), parsed->menus().size());
    EXPECT_EQ(r.dialogs().size(), parsed->dialogs().size());
    EXPECT_EQ(r.acceleratorTables().size(), parsed->acceleratorTables().size());
    EXPECT_EQ(r.pictures().size(), parsed->pictures().size());
}

TEST(ResourcesTest, LoadStringGivesTheNumberedStringOrNothing)
{
    const ResourceScript &r = resources();
    for (const auto &[id, text] : r.strings())
        EXPECT_EQ(loadString(id), text) << id;
    // Finds the smallest number from 0 up that has no string. With strings 0, 1 and 3 it would
    // stop at 2.
    int missing = 0;
    while (r.string(missing))
        ++missing;
    EXPECT_TRUE(loadString(missing).isEmpty());
    EXPECT_TRUE(loadString(-5).isEmpty());
}

TEST(ResourcesTest, EveryPictureOfTheScriptIsEmbedded)
{
    for (const PictureResource &p : resources().pictures()) {
        SCOPED_TRACE((p.type + QLatin1Char(' ') + p.id.toString() + QLatin1Char(' ') + p.file)
                         .toStdString());
        const QByteArray bytes = pictureBytes(p.type, p.id);
        EXPECT_FALSE(bytes.isEmpty());
        // An SVG may begin with an XML declaration or a comment, so the tag is searched for
        // anywhere, while a PNG has to start with its signature. A file with another extension
        // only has to be non-empty.
        if (p.file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
            EXPECT_TRUE(bytes.contains("<svg"));
        else if (p.file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
            EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    }
    EXPECT_TRUE(pictureBytes(QStringLiteral("ICON"), ResId::of(QStringLiteral("no-such-icon"))).isEmpty());
}

TEST(ResourcesTest, PictureFilesStayInsideTheEmbeddedTree)
{
    ResourceError error;
    // Up and Deep end in the name of a file that exists, so simply dropping the ".." parts would
    // wrongly find it. The raw literal passes both backslashes of Back on to the script parser.
    const auto s = ResourceScript::parse(R"rc(
Plain   BITMAP "qordock.rc"
Back    BITMAP ".\\qordock.rc"
Up      BITMAP "../res/qordock.rc"
Deep    BITMAP "icons/../../qordock.rc"
Rooted  BITMAP "/qordock.rc"
Gone    BITMAP "bitmaps/none.png"
)rc", &error);
    ASSERT_TRUE(s.has_value()) << error.message.toStdString();
    QFile file(QStringLiteral(":/qordock.rc"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray script = file.readAll();
    const QString bitmap = QStringLiteral("BITMAP");
    // The script spells this name "Plain"; the lookup in lower case must find it as well.
    EXPECT_EQ(pictureBytes(*s, bitmap, ResId::of(QStringLiteral("plain"))), script);
    EXPECT_EQ(pictureBytes(*s, bitmap, ResId::of(QStringLiteral("back"))), script);
    // Gone is in the script but its file is not embedded, and Missing is not in the script at all.
    // Both give empty bytes, just like the refused paths.
    for (const char *name : {"Up", "Deep", "Rooted", "Gone", "Missing"})
        EXPECT_TRUE(pictureBytes(*s, bitmap, ResId::of(QString::fromLatin1(name))).isEmpty()) << name;
}

}  // namespace
}  // namespace platform
