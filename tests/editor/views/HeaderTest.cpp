// The header driven headless: the title group by size, the version text, the link, and
// the import and export of rule files through scripted file panels, with every failure
// shown in the "Error" alert and the rules kept.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

#include "editor/views/RulesDocument.hpp"
#include "model/RuleCoding.hpp"
#include "support/Files.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessivane::editor::testing {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// Lowers this process's file-size limit while it lives: a write past it raises SIGXFSZ,
// which ends the process, as it would end a host.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
};

using testsupport::addressSpaceLimitsWork;

std::vector<RuleEntry> noteRules(int count) {
    std::vector<RuleEntry> rules;
    for (int i = 0; i < count; ++i)
        rules.push_back(RuleEntry::newRule(OutputEntryType::NoteOn, i + 1));
    return rules;
}

RuleList identified(std::vector<RuleEntry> entries) {
    RuleList list;
    for (RuleEntry& e : entries)
        list.push_back(RuleEntryIdentifiable::make(std::move(e)));
    return list;
}

using testsupport::filesIn;
using testsupport::readFile;

struct HeaderView : EditorFixture {
    fs::path folder;

    void SetUp() override {
        EditorFixture::SetUp();
        folder = fs::path(::testing::TempDir()) /
                 ("header-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string file(const std::string& name, const std::string& contents) {
        fs::path p = folder / name;
        std::ofstream(p, std::ios::binary) << contents;
        return p.string();
    }
    static std::string read(const std::string& path) { return readFile(path); }

    void importFile(const std::string& path) {
        dialogs->pick(path);
        tap("icon-import");
    }
    void exportTo(const std::string& path) {
        dialogs->pick(path);
        tap("icon-export");
    }
    // Three rules of different kinds, as the list before an import.
    void threeRules() {
        setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1),
                  RuleEntry::newRule(OutputEntryType::PitchWheel, 2),
                  RuleEntry::newRule(OutputEntryType::SystemExclusive, 3)});
        rulesSent.clear();
    }
    bool alertShows(const std::string& message) {
        return header.alertErrorMessage == message && shown("Error") && shown(message);
    }
};

TEST_F(HeaderView, TitleGroupShowsLogoTitleAndVersion) {
    EXPECT_TRUE(shown("maker-logo"));
    EXPECT_TRUE(shown("MIDI Tessivane"));
    EXPECT_TRUE(shown(versionText(PROJECT_VERSION_TEXT)));
    EXPECT_TRUE(shown("Docs / Donate"));
    // Logo, title, version, import, export from the leading edge; the link at the trailing one.
    EXPECT_LT(ui.element("maker-logo")->rect.Max.x, ui.element("MIDI Tessivane")->rect.Min.x);
    EXPECT_LT(ui.element("MIDI Tessivane")->rect.Max.x, ui.element("icon-import")->rect.Min.x);
    EXPECT_LT(ui.element("icon-import")->rect.Max.x, ui.element("icon-export")->rect.Min.x);
    EXPECT_NEAR(ui.element("Docs / Donate")->rect.Max.x, 900 - 16, 1.0);
    // The version is raised above the title's baseline.
    EXPECT_LT(ui.element(versionText(PROJECT_VERSION_TEXT))->rect.Max.y,
              ui.element("MIDI Tessivane")->rect.Max.y);
}

TEST_F(HeaderView, LogoIsHiddenBelowTheSmallLimit) {
    for (float width : {429.0f, 430.0f, 500.0f, 300.0f}) {
        ui.setSize(ImVec2(width, 250));
        ui.settle();
        EXPECT_EQ(shown("maker-logo"), width >= 430) << width;
        EXPECT_TRUE(shown("MIDI Tessivane")) << width;
    }
}

TEST_F(HeaderView, ColoursAndHoverFeedbackOfTheTopAndTheRows) {
    using toolkit::HighlightStyle;
    const toolkit::Palette p = toolkit::palette();
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    EXPECT_EQ(ui.element("MIDI Tessivane")->color, p.secondaryText.color());
    EXPECT_EQ(ui.element("icon-import")->color, p.borders.color());
    EXPECT_EQ(ui.element("Docs / Donate")->color, p.secondaryText.color());
    EXPECT_EQ(ui.element("Message #1")->color, p.secondaryText.color());
    EXPECT_EQ(ui.element("Add new")->color, p.primaryText.color());
    EXPECT_EQ(ui.element("icon-drag-handle")->color, p.borders.color());
    EXPECT_EQ(ui.element("icon-more")->color, p.secondaryText.color());
    // Lighter while the pointer is over them.
    ui.moveTo(ui.center("Docs / Donate"));
    EXPECT_EQ(ui.element("Docs / Donate")->color,
              HighlightStyle(p.secondaryText).colorHover.color());
    ui.moveTo(ui.center("icon-import"));
    EXPECT_EQ(ui.element("icon-import")->color, HighlightStyle(p.borders).colorHover.color());
    ui.moveTo(ui.center("icon-drag-handle"));
    EXPECT_EQ(ui.element("icon-drag-handle")->color, HighlightStyle(p.borders).colorHover.color());
    tap("icon-more");
    ui.moveTo(ui.center("Delete"));
    EXPECT_EQ(ui.element("Delete")->color, HighlightStyle(p.secondaryText).colorHover.color());
    EXPECT_EQ(ui.element("Duplicate")->color, p.secondaryText.color());
}

TEST(VersionText, FirstPartOfTheShortVersion) {
    EXPECT_EQ(versionText("1.4.2"), "v1");
    EXPECT_EQ(versionText("2.0"), "v2");
    EXPECT_EQ(versionText("0.9"), "v0");
    EXPECT_EQ(versionText("12"), "v12");
    EXPECT_EQ(versionText(""), "");
}

TEST_F(HeaderView, LinkOpensTheConfiguredPageAndAFailureShowsTheAlert) {
    tap("Docs / Donate");
    ASSERT_EQ(urlsOpened.size(), 1u);
    EXPECT_FALSE(urlsOpened[0].empty());
    EXPECT_FALSE(header.alertErrorMessage);
    openURLError = "The web page cannot be opened: The program \"xdg-open\" was not found.";
    tap("Docs / Donate");
    EXPECT_TRUE(alertShows(*openURLError));
}

TEST_F(HeaderView, ImportOfACurrentFileReplacesTheListInFileOrderWithNewIdentities) {
    threeRules();
    const RuleList before = model.rules();
    const std::vector<model::Rule> fileRules = {
        rule(delayed(protocol(StatusV2::CC, channelValue(2), byteValue(7), byteValue(100)), 5),
             onLoad(), "Volume"),
        rule(RuleOutputVariantsV2::SystemExclusive{{0x7e, 0x7f}}, onLoad(), "Sys"),
        rule(protocol(StatusV2::noteOn, triggerChannel(), fromTrigger(), fromTrigger()),
             onMessage(noteOnIn(anyValue())), "Echo")};
    importFile(file("three.json", writePluginData(PluginData{fileRules})));
    EXPECT_FALSE(header.importerOpen);
    ASSERT_EQ(model.rules().size(), 3u);
    EXPECT_EQ(toRules(model.rules()), fileRules);
    for (const auto& row : model.rules())
        for (const auto& old : before)
            EXPECT_FALSE(row.id == old.id);
    ASSERT_EQ(rulesSent.size(), 1u);
    EXPECT_EQ(rulesSent[0], fileRules);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].mode, FileDialogRequest::Mode::open);
    EXPECT_EQ(dialogs->requests[0].pattern, "*.json");
}

TEST_F(HeaderView, ImportOfALegacyBareArrayNamesTheRulesByPosition) {
    importFile(std::string(TESSIVANE_FIXTURES_DIR) + "/model/mixed-v2-v1.json");
    ASSERT_EQ(model.rules().size(), 2u);
    EXPECT_EQ(entry(0).name, model::Text("Message #1"));
    EXPECT_EQ(entry(1).name, model::Text("Message #2"));
    EXPECT_FALSE(header.alertErrorMessage);
}

TEST_F(HeaderView, ImportOfAnEmptyRuleListEmptiesTheEditorAndTheEngine) {
    threeRules();
    importFile(file("empty.json", R"({"rules":[]})"));
    EXPECT_TRUE(model.rules().empty());
    ASSERT_EQ(rulesSent.size(), 1u);
    EXPECT_TRUE(rulesSent[0].empty());
    // Over no rules the list stays as it was, yet the import is handed on (it replaces
    // whatever the engine kept), to the import callback when there is one.
    importFile(file("empty.json", R"({"rules":[]})"));
    ASSERT_EQ(rulesSent.size(), 2u);
    EXPECT_TRUE(rulesSent[1].empty());
    std::vector<std::vector<model::Rule>> imported;
    view->setOnRulesImported([&](const std::vector<model::Rule>& r) { imported.push_back(r); });
    importFile(file("empty.json", R"({"rules":[]})"));
    EXPECT_EQ(rulesSent.size(), 2u);
    EXPECT_EQ(imported, (std::vector<std::vector<model::Rule>>{{}}));
}

TEST_F(HeaderView, EveryImportFailureShowsTheAlertAndKeepsTheRules) {
    struct Case {
        const char* what;
        std::function<std::string()> path; // empty: the panel itself fails
        std::string message;               // empty: any text
    };
    const Case cases[] = {
        {"not JSON", [&] { return file("notes.txt", "just some text"); }, ""},
        {"JSON of another shape", [&] { return file("other.json", R"({"presets": [1, 2]})"); }, ""},
        {"a missing file", [&] { return (folder / "gone.json").string(); }, ""},
        {"a folder", [&] { return folder.string(); }, ""},
        {"a file too large to be a rule file (refused unread: it is sparse)",
         [&] {
             const std::string p = file("huge.json", "");
             fs::resize_file(p, maximumRuleFileSize + 1);
             return p;
         },
         "The file \"huge.json\" is too large to be a rule file (33 MiB; rule files are read "
         "up to 32 MiB)."},
        {"not valid JSON: the alert says where",
         [&] { return file("cut.json", "{\"rules\": [\n  {\"name\": "); },
         model::readPluginData("{\"rules\": [\n  {\"name\": ").error().what()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        threeRules();
        const RuleList before = model.rules();
        importFile(c.path());
        ASSERT_TRUE(header.alertErrorMessage);
        EXPECT_FALSE(header.alertErrorMessage->empty());
        if (!c.message.empty()) {
            EXPECT_EQ(*header.alertErrorMessage, c.message);
        }
        EXPECT_TRUE(shown("Error"));
        EXPECT_TRUE(shown(*header.alertErrorMessage));
        EXPECT_EQ(model.rules(), before);
        EXPECT_TRUE(rulesSent.empty());
        // "OK" removes the alert; the next failure shows it again.
        tap("OK");
        EXPECT_FALSE(header.alertErrorMessage);
        EXPECT_FALSE(shown("Error"));
    }
    // The reader's own description for a document that is not JSON.
    importFile(file("broken.json", "{"));
    EXPECT_EQ(*header.alertErrorMessage, model::readPluginData("{").error().what());
}

// A file cut off inside a huge name, or of a newer version: the alert is a short
// sentence that says what is wrong.
TEST_F(HeaderView, ABrokenFileIsToldInAShortSentence) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"rules":[{"name":")" + std::string(10 * 1024 * 1024, 'n'), "missing closing quote"},
        {R"({"rules":[{"output":{"message":{"Arpeggio":{"_0":[1]}},"delay":{"ms":0}},)"
         R"("trigger":{"OnLoad":{}},"name":""}]})",
         "Invalid number of keys found, expected one. Unknown kind \"Arpeggio\""},
    };
    for (const auto& [text, fault] : cases) {
        SCOPED_TRACE(fault);
        threeRules();
        const RuleList before = model.rules();
        importFile(file("broken.json", text));
        ASSERT_TRUE(header.alertErrorMessage);
        const std::string& message = *header.alertErrorMessage;
        EXPECT_LE(message.size(), 300u) << message.substr(0, 1000);
        EXPECT_NE(message.find(fault), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with('.')) << message;
        EXPECT_TRUE(shown(message));
        EXPECT_EQ(model.rules(), before);
        tap("OK");
    }
}

TEST_F(HeaderView, APanelThatFailsOrIsCancelledChangesNothing) {
    threeRules();
    const RuleList before = model.rules();
    dialogs->cancel();
    tap("icon-import");
    EXPECT_FALSE(header.alertErrorMessage);
    dialogs->fail(
        "No file dialog program was found. Install zenity or kdialog to import and export rules.");
    tap("icon-import");
    EXPECT_TRUE(alertShows(
        "No file dialog program was found. Install zenity or kdialog to import and export rules."));
    tap("OK");
    dialogs->fail("The exporter broke.");
    tap("icon-export");
    EXPECT_TRUE(alertShows("The exporter broke."));
    EXPECT_EQ(model.rules(), before);
    EXPECT_TRUE(rulesSent.empty());
}

TEST_F(HeaderView, ExportThenImportGivesTheSameRulesUnderNewIdentities) {
    RuleEntry cc = RuleEntry::newRule(OutputEntryType::ControlChange, 4);
    cc.output.controller = byteValue(64);
    cc.output.note = byteValue(1); // a field the kind does not carry comes back at its default
    cc.trigger.type = TriggerEntryType::HostStop;
    cc.trigger.passThrough = eatMatching();
    RuleEntry named = RuleEntry::newRule(OutputEntryType::SystemExclusive, 9);
    named.name = model::Text("Ünïcode ♯ name \U0001F3B9 \uE000");
    named.output.systemExclusive = {0xf0, 0x01, 0xf7};
    setRules({cc, named, RuleEntry::newRule(OutputEntryType::PitchWheel, 2)});
    const std::vector<model::Rule> exported = toRules(model.rules());
    const RuleList before = model.rules();

    const std::string path = (folder / "preset.json").string();
    exportTo(path);
    EXPECT_FALSE(header.alertErrorMessage);
    ASSERT_EQ(dialogs->requests.size(), 1u);
    EXPECT_EQ(dialogs->requests[0].mode, FileDialogRequest::Mode::save);
    EXPECT_EQ(dialogs->requests[0].defaultName, "midi-tessivane-preset.json");
    EXPECT_EQ(read(path), writePluginData(PluginData{exported}));

    setRules({});
    importFile(path);
    EXPECT_EQ(toRules(model.rules()), exported);
    ASSERT_EQ(model.rules().size(), 3u);
    EXPECT_FALSE(model.rules()[0].id == before[0].id);
    EXPECT_EQ(entry(0).output.note, byteValue(60));
}

TEST_F(HeaderView, RulesNoEntryHoldsImportAsReloadKeepsThemAndExportBackUnchanged) {
    // A project reloaded from the engine holds every such shape beside an editable rule.
    std::vector<model::Rule> stored = unrepresentableRules();
    stored.push_back(
        toRules({RuleEntryIdentifiable::make(RuleEntry::newRule(OutputEntryType::NoteOn, 3))})[0]);
    model.setRules(loadedList(stored));
    ui.settle();
    rulesSent.clear();

    const std::string backup = (folder / "backup.json").string();
    exportTo(backup);
    EXPECT_FALSE(header.alertErrorMessage);
    EXPECT_EQ(read(backup), writePluginData(PluginData{stored}));

    setRules({});
    rulesSent.clear();
    importFile(backup);
    EXPECT_FALSE(header.alertErrorMessage);
    EXPECT_EQ(toRules(model.rules()), stored);
    ASSERT_EQ(rulesSent.size(), 1u);
    EXPECT_EQ(rulesSent[0], stored);
    EXPECT_FALSE(model.rules()[0].isEditable());
    EXPECT_TRUE(model.rules().back().isEditable());
}

TEST_F(HeaderView, ExportOfAnEmptyListWritesAnEmptyDocument) {
    const std::string path = (folder / "empty.json").string();
    exportTo(path);
    EXPECT_EQ(read(path), writePluginData(PluginData{}));
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    importFile(path);
    EXPECT_TRUE(model.rules().empty());
}

TEST_F(HeaderView, ExportIntoAFolderThatCannotBeWrittenShowsTheAlertAndLeavesNoFile) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    exportTo((folder / "missing-folder" / "x.json").string());
    EXPECT_TRUE(alertShows("The file \"x.json\" could not be saved: No such file or directory."))
        << header.alertErrorMessage.value_or("");
    EXPECT_EQ(model.rules().size(), 1u);
}

// A picked file without an ending is the file the panel confirmed: written under that
// very name, not one with ".json" added.
TEST_F(HeaderView, ExportWritesAPickedFileWithoutAnEndingUnderItsOwnName) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    const std::string expected = writePluginData(PluginData{toRules(model.rules())});
    const std::string bare = file(std::string(252, 'b'), "old");
    exportTo(bare);
    EXPECT_FALSE(header.alertErrorMessage) << header.alertErrorMessage.value_or("");
    EXPECT_EQ(read(bare), expected);
    std::error_code tooLong;
    EXPECT_FALSE(fs::exists(bare + ".json", tooLong));
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{std::string(252, 'b')});
}

// A limit on the size of the files the host may write refuses the export before anything
// is written: the host lives on, the alert says why, and old files stay whole.
TEST_F(HeaderView, AnExportPastTheFileSizeLimitShowsTheAlertAndLeavesEveryFileAsItWas) {
    setRules(noteRules(60));
    const std::size_t size = writePluginData(PluginData{toRules(model.rules())}).size();
    ASSERT_GT(size, 9000u);
    const std::string replaced = file("replaced.json", "old rules");
    const std::string linked = file("linked.json", "linked rules"); // written in place
    fs::create_hard_link(linked, folder / "other-name.json");
    {
        FileSizeLimit limit(8 * 1024);
        for (const std::string name : {"new.json", "replaced.json", "linked.json"}) {
            SCOPED_TRACE(name);
            exportTo((folder / name).string());
            EXPECT_TRUE(alertShows("The file \"" + name + "\" could not be saved: the rules take " +
                                   std::to_string((size + 1023) / 1024) +
                                   " KiB, and this program may write files of up to 8 KiB."));
            tap("OK");
        }
    }
    EXPECT_EQ(read(replaced), "old rules");
    EXPECT_EQ(read(linked), "linked rules");
    EXPECT_EQ(filesIn(folder),
              (std::vector<std::string>{"linked.json", "other-name.json", "replaced.json"}));

    // Under a limit below the old file's size, a shorter file is still written in place:
    // nothing is written past the new contents, the old tail is cut.
    const std::string large = file("large.json", std::string(64 * 1024, 'x'));
    fs::create_hard_link(large, folder / "large-other-name.json");
    setRules(noteRules(1));
    const std::string expected = writePluginData(PluginData{toRules(model.rules())});
    {
        FileSizeLimit limit(8 * 1024);
        exportTo(large);
    }
    EXPECT_FALSE(header.alertErrorMessage) << header.alertErrorMessage.value_or("");
    EXPECT_EQ(read((folder / "large-other-name.json").string()), expected);
}

// A name holding a line break answers as two lines; the first names another file.
TEST_F(HeaderView, APanelAnswerThatIsNotOnePathShowsTheAlertAndTouchesNoFile) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    const std::string other = file("a", "another file");
    for (const std::string& answer : {(folder / "a").string() + "\nb.json\n", std::string()}) {
        dialogs->answers.push_back(platform::ui::fileDialogResult(0, answer));
        tap("icon-export");
        EXPECT_TRUE(header.alertErrorMessage);
        tap("OK");
        dialogs->answers.push_back(platform::ui::fileDialogResult(0, answer));
        tap("icon-import");
        EXPECT_TRUE(header.alertErrorMessage);
        tap("OK");
    }
    EXPECT_EQ(read(other), "another file");
    EXPECT_EQ(model.rules().size(), 1u);
}

// A rule file near the limit (a single system-exclusive rule of millions of bytes) is
// read and decoded on a thread of its own: the editor draws frames meanwhile, and the
// rules arrive whole.
TEST_F(HeaderView, ALargeFileIsReadWhileTheEditorKeepsDrawing) {
    std::string big = R"({"rules":[{"name":"big","trigger":{"OnLoad":{}},)"
                      R"("output":{"message":{"SystemExclusive":{"_0":[)";
    const std::size_t count = 7'000'000;
    big.reserve(count * 2 + 200);
    for (std::size_t i = 0; i < count; ++i)
        big += i == 0 ? "1" : ",1";
    big += R"(]}},"delay":{"ms":0}}}]})";
    ASSERT_LT(big.size(), maximumRuleFileSize);
    const std::string path = file("big.json", big);
    big.clear();

    dialogs->pick(path);
    ui.click(ui.center("icon-import"));
    // The click's frames are done and the file is still being decoded.
    EXPECT_TRUE(header.importing);
    const auto framesBefore = ui.context().frameCount();
    waitForImport();
    EXPECT_GT(ui.context().frameCount(), framesBefore + 1);
    EXPECT_FALSE(header.alertErrorMessage) << header.alertErrorMessage.value_or("");
    ASSERT_EQ(model.rules().size(), 1u);
    ASSERT_EQ(rulesSent.size(), 1u);
    const auto* sysEx =
        rulesSent[0][0].output.message.getIf<RuleOutputVariantsV2::SystemExclusive>();
    ASSERT_NE(sysEx, nullptr);
    EXPECT_EQ(sysEx->bytes.size(), count);
}

// Decoding a file takes memory; when there is none to be had, the alert says so.
TEST(RulesDocument, ReadingWithoutEnoughMemoryIsAnErrorNamingTheCause) {
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
    // Named per process: test runs of other build trees share the temporary folder.
    const fs::path path =
        fs::path(::testing::TempDir()) / ("memory-hungry-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(path, std::ios::binary);
        out << R"({"rules":[{"name":"x","trigger":{"OnLoad":{}},)"
            << R"("output":{"message":{"SystemExclusive":{"_0":[1)";
        for (int i = 0; i < 12'000'000; ++i)
            out << ",1";
        out << R"(]}},"delay":{"ms":0}}}]})";
    }
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            // Room for what runs already, not for the decoded file (about 400 MB).
            rlimit limit{};
            getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = 300ull * 1024 * 1024;
            setrlimit(RLIMIT_AS, &limit);
            const ReadOutcome read = readRulesFile(path.string());
            const bool named = !read.data && read.error &&
                               read.error->find("not enough memory") != std::string::npos;
            std::_Exit(named ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove(path);
}

TEST(RulesDocument, ExportPathAddsTheEndingOnlyToANameWithout) {
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("export-path-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string plain = (folder / "preset").string();
    EXPECT_EQ(exportPath(plain), plain + ".json");
    EXPECT_EQ(exportPath(plain + ".json"), plain + ".json");
    EXPECT_EQ(exportPath(plain + ".txt"), plain + ".txt");
    // The panel confirmed overwriting the name typed, not a longer one that exists.
    std::ofstream(plain + ".json") << "keep";
    EXPECT_EQ(exportPath(plain), plain);
    // An existing file (a link too) is the one picked.
    fs::create_symlink("preset.json", folder / "link");
    EXPECT_EQ(exportPath((folder / "link").string()), (folder / "link").string());
    fs::remove_all(folder);
}

TEST(RulesDocument, ReadsWhatItWritesAndReportsTheReadersError) {
    RulesDocument document{PluginData{
        {rule(protocol(StatusV2::pitchWheel, channelValue(1), byteValue(0), byteValue(64)))}}};
    auto back = RulesDocument::read(document.write());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data, document.data);
    auto broken = RulesDocument::read("[1]");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), readPluginData("[1]").error());
}

// Every exported file imports again: rules larger than import reads (a system-exclusive
// rule of 9 MB) are refused before anything is written.
TEST(RulesDocument, RulesLargerThanARuleFileHoldsAreNotExported) {
    RuleEntry big = RuleEntry::newRule(OutputEntryType::SystemExclusive, 1);
    big.output.systemExclusive = model::Bytes(9'000'000, 0x7f);
    const fs::path path = fs::path(::testing::TempDir()) / ("big-" + std::to_string(getpid()));
    const std::optional<std::string> error =
        exportRulesFile(identified({std::move(big)}), path.string());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->rfind("The file \"" + path.filename().string() +
                               "\" could not be saved: the rules take 35 MiB",
                           0),
              0u)
        << *error;
    EXPECT_NE(error->find(", and rule files hold up to 32 MiB."), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(path));
    fs::remove(path); // what a faulty export would leave
}

} // namespace
} // namespace tessivane::editor::testing
