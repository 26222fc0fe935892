/*
 * Checks the reading of version information from PE files, using files assembled in memory by
 * buildPe. The bytes go through versionResource, which finds the version block, and
 * queryVersionString, which looks up one text in it. Most tests damage a sound file at a known
 * offset and expect an empty description in return. The last one runs the whole path on files on
 * disk through fileDescription.
 */
#include "platform/shell/file_description.h"
#include "platform/shell/pe_resources.h"
#include "platform/shell/version_info.h"
#include "tests/platform/shell/pe_builder.h"
#include "tests/support/temp_env.h"

#include <functional>
#include <gtest/gtest.h>

using namespace platform;
using namespace pe_test;

namespace {

// The middle part names the language block. It must match the one notepadVersion() builds, or each
// lookup through describe() comes back empty.
const QString kDescriptionKey = "\\StringFileInfo\\040904E4\\FileDescription";

QByteArray notepadVersion()
{
    return versionInfo("040904E4", {{"CompanyName", "Microsoft Corporation"},
                                    {"FileDescription", "Notepad application file"},
                                    {"FileVersion", "4.00"}});
}

// Returns an empty string both when the file has no readable version block and when the block
// lacks the description, so tests that expect "" accept a failure at either stage.
QString describe(const QByteArray &file)
{
    const std::optional<QByteArray> v = versionResource(file);
    if (!v)
        return {};
    return queryVersionString(*v, kDescriptionKey).value_or(QString());
}

TEST(PeVersionInfo, GivesTheFileDescriptionOfABuiltProgram)
{
    // The two formats keep the resource directory at different places in the optional header, 96
    // bytes in for PE32 and 112 for PE32+, so both need a run.
    for (bool plus : {false, true}) {
        const PeFile f = buildPe(notepadVersion(), plus);
        EXPECT_EQ(describe(f.bytes), "Notepad application file") << "PE32+ " << plus;
    }
}

TEST(PeVersionInfo, QueriesOtherValuesAndLanguagesExactly)
{
    const std::optional<QByteArray> v = versionResource(buildPe(notepadVersion()).bytes);
    ASSERT_TRUE(v);
    EXPECT_EQ(queryVersionString(*v, "\\StringFileInfo\\040904E4\\CompanyName"),
              "Microsoft Corporation");
    // Language and key are found regardless of case.
    EXPECT_EQ(queryVersionString(*v, "\\StringFileInfo\\040904e4\\filedescription"),
              "Notepad application file");
    // Another language gives nothing, with no fallback to the block that exists.
    EXPECT_FALSE(queryVersionString(*v, "\\StringFileInfo\\040704E4\\FileDescription"));
    EXPECT_FALSE(queryVersionString(*v, "\\StringFileInfo\\040904E4\\ProductName"));
    // The root holds binary data and not a string.
    EXPECT_FALSE(queryVersionString(*v, "\\"));
}

TEST(PeVersionInfo, AnotherLanguageBlockGivesNoDescription)
{
    const PeFile f = buildPe(versionInfo("040704B0", {{"FileDescription", "Editor"}}));
    EXPECT_EQ(describe(f.bytes), "");
}

TEST(PeVersionInfo, ToleratesAByteCountedTextLength)
{
    // Some resource compilers store the text length in bytes; the text still ends at its zero.
    QByteArray text = utf16z("Calculator");
    // "Calculator" with its zero is 11 characters or 22 bytes. The length field gets 22 here,
    // where stringBlock would write 11, so trusting it as a character count would run past the
    // text.
    const QByteArray entry = versionBlock("FileDescription", text, uint16_t(text.size()), 1);
    const QByteArray table = versionBlock("040904E4", {}, 0, 1, {entry});
    const QByteArray sfi = versionBlock("StringFileInfo", {}, 0, 1, {table});
    QByteArray fixed(52, '\0');
    const QByteArray root = versionBlock("VS_VERSION_INFO", fixed, 52, 0, {sfi});
    EXPECT_EQ(describe(buildPe(root).bytes), "Calculator");
}

// One way to damage a sound file. The function changes the bytes in place and uses the recorded
// offsets of PeFile to hit the field it wants.
struct Corruption {
    const char *what;
    std::function<void(PeFile &)> apply;
};

TEST(PeVersionInfo, CorruptFilesGiveNothingAndNeverReadPastTheEnd)
{
    // A directory entry is two 32-bit values: an id or name at +0 and a target at +4, counted from
    // the start of the resource section. The top bit marks a name string or a subdirectory. So
    // 0x80000000 as a target means the directory at offset 0, the root, and makes a cycle.
    const std::vector<Corruption> corruptions = {
        {"no MZ", [](PeFile &f) { f.bytes[0] = 'X'; }},
        {"e_lfanew past the end", [](PeFile &f) { put32(f.bytes, f.lfanewAt, 0xFFFFFFF0u); }},
        {"bad PE signature", [](PeFile &f) { f.bytes[0x41] = 'X'; }},
        {"section raw data past the end",
         [](PeFile &f) { put32(f.bytes, f.sectionAt + 20, 0x7FFFFFFFu); }},
        {"huge section raw size",
         [](PeFile &f) { put32(f.bytes, f.sectionAt + 16, 0xFFFFFFFFu); put32(f.bytes, f.sectionAt + 20, 0xFFFFFF00u); }},
        {"cyclic directory: name entry points at the root",
         [](PeFile &f) { put32(f.bytes, f.langDirEntryAt + 4, 0x80000000u); }},
        {"cyclic directory: root points at itself",
         [](PeFile &f) { put32(f.bytes, f.nameDirEntryAt + 4, 0x80000000u); }},
        {"directory offset past the end",
         [](PeFile &f) { put32(f.bytes, f.nameDirEntryAt + 4, 0xFFFFFFFFu); }},
        {"data entry offset past the end", [](PeFile &f) { put32(f.bytes, f.dataRefAt + 4, 0x7FFFFFF0u); }},
        {"data entry straddling the end",
         [](PeFile &f) { put32(f.bytes, f.dataRefAt + 4, uint32_t(f.bytes.size() - f.resourceAt - 8)); }},
        {"resource name past the end",
         [](PeFile &f) { put32(f.bytes, f.langDirEntryAt, 0x80000000u | 0x7FFFFFF0u); }},
        {"resource name longer than the file",
         [](PeFile &f) { put32(f.bytes, f.langDirEntryAt, 0x80000000u | 0x50); put16(f.bytes, f.resourceAt + 0x50, 0xFFFF); }},
        {"data rva outside every section", [](PeFile &f) { put32(f.bytes, f.dataEntryAt, 0x90000000u); }},
        {"huge data size", [](PeFile &f) { put32(f.bytes, f.dataEntryAt + 4, 0xFFFFFFFFu); }},
        {"version block longer than its data",
         [](PeFile &f) { put16(f.bytes, f.versionAt, 0xFFFF); }},
        {"version block length zero", [](PeFile &f) { put16(f.bytes, f.versionAt, 0); }},
        {"unterminated key",
         [](PeFile &f) {
             // Starts after the six bytes of length fields and fills the rest of the file, so no
             // zero is left to end the key.
             for (qsizetype i = f.versionAt + 6; i < f.bytes.size(); ++i)
                 f.bytes[i] = 'A';
         }},
    };
    for (const Corruption &c : corruptions) {
        // Built anew each time, so that a result depends on one kind of damage alone.
        PeFile f = buildPe(notepadVersion());
        c.apply(f);
        EXPECT_EQ(describe(f.bytes), "") << c.what;
    }
}

TEST(PeVersionInfo, HugeEntryCountsStopAtTheEndOfTheFile)
{
    // The directory claims 131070 entries; only the first exists, and it is still read.
    PeFile f = buildPe(notepadVersion());
    // Offsets 12 and 14 of the root directory hold the counts of named and of id entries. Their
    // sum is what a reader would loop over.
    put16(f.bytes, f.resourceAt + 12, 0xFFFF);
    put16(f.bytes, f.resourceAt + 14, 0xFFFF);
    EXPECT_EQ(describe(f.bytes), "Notepad application file");
}

TEST(PeVersionInfo, EveryTruncationGivesNothingWithoutACrash)
{
    const PeFile f = buildPe(notepadVersion());
    // The bound is the end of the version data, so each cut loses at least one byte of it and the
    // description must not appear.
    for (qsizetype n = 0; n < f.versionAt + f.versionSize; ++n) {
        const QByteArray cut = f.bytes.left(n);
        // A copy detached from the original, so that a read past its end is a real overrun.
        const QByteArray own(cut.constData(), cut.size());
        EXPECT_EQ(describe(own), "") << "length " << n;
    }
}

TEST(PeVersionInfo, NamedResourcesAreReadWithTheirNames)
{
    PeFile f = buildPe(notepadVersion());
    // Turn the name entry into the string name "V", stored after the section.
    const qsizetype at = f.bytes.size();
    // Two bytes for the length in characters and two for the single UTF-16 letter, with no closing
    // zero.
    f.bytes.append(4, '\0');
    put16(f.bytes, at, 1);
    put16(f.bytes, at + 2, 'V');
    // Despite its name, langDirEntryAt is the name directory's entry, and its first value is the
    // name. The offset is relative to the resource section, so the section's file offset is
    // subtracted.
    put32(f.bytes, f.langDirEntryAt, 0x80000000u | uint32_t(at - f.resourceAt));
    const std::optional<PeResources> r = PeResources::fromBytes(f.bytes);
    ASSERT_TRUE(r);
    const std::vector<PeResource> versions = r->ofType(RT_VERSION);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_FALSE(versions[0].name.isId);
    EXPECT_EQ(versions[0].name.name, "V");
    // Only the name was changed; the language below it is still reached.
    EXPECT_EQ(versions[0].language, 0x409);
}

TEST(FileDescription, OfAPeFileOnDisk)
{
    TempEnv env;
    const QString exe = env.writeFile("progs/NOTEPAD.EXE", buildPe(notepadVersion()).bytes);
    EXPECT_EQ(fileDescription(exe), "Notepad application file");
    // A sound PE file whose version data is eight zero bytes. It gives the same empty text as the
    // missing file below, so callers cannot tell the two apart.
    const QString plain = env.writeFile("progs/EMPTY.EXE", buildPe(QByteArray(8, '\0')).bytes);
    EXPECT_EQ(fileDescription(plain), "");
    EXPECT_EQ(fileDescription(env.root() + "/progs/MISSING.EXE"), "");
}

}  // namespace
