// The header driven headless: the title group by size, the version text, the link, and
// the import and export of rule files through scripted file panels, with every failure
// shown in the "Error" alert and the rules kept.

#include "EditorViewFixture.hpp"
#include "editor/Fixtures.hpp"

#include "editor/views/RulesDocument.hpp"
#include "model/RuleCoding.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tessivane::editor::testing {
namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// Drops, for this thread and while it lives, the capabilities that let root write
// where permissions forbid it, so that the folder's and file's permissions count.
class NoFilePermissionOverride {
  public:
    NoFilePermissionOverride() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct data[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
            data[cap / 32].effective &= ~(1u << (cap % 32));
        dropped_ = syscall(SYS_capset, &header_, data) == 0;
    }
    ~NoFilePermissionOverride() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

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

// The exit code of `work` run in a child process (a fresh run of this test up to here),
// for what must not touch the test process: mounts, another user, address-space limits.
// The child exits with cannotSetUp when the machine does not let it prepare its ground,
// and says on its standard error what went wrong otherwise.
constexpr int cannotSetUp = 77;
int exitCodeInChild(const std::function<int()>& work) {
    static int code = -1;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        std::_Exit(work()),
        [](int status) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return code == 0 || code == cannotSetUp;
        },
        "");
    return code;
}

// Sanitizer runtimes reserve more address space than an address-space limit leaves.
constexpr bool addressSpaceLimitsWork() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
    return false;
#endif
#endif
    return true;
}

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

// A folder of this process's own under the test's temporary folder, removed with what it
// holds (and what is mounted on it) when the object goes.
struct ProcessFolder {
    fs::path path;
    explicit ProcessFolder(const std::string& prefix)
        : path(fs::path(::testing::TempDir()) / (prefix + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ProcessFolder() {
        umount2(path.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
};

// The files of a folder, temporary ones included.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
    ASSERT_TRUE(header.alertErrorMessage);
    EXPECT_NE(header.alertErrorMessage->find("x.json"), std::string::npos);
    EXPECT_EQ(model.rules().size(), 1u);
}

// The file the user picked is the file written, whatever stands at that name.
TEST_F(HeaderView, ExportWritesThePickedFileThroughLinksKeepingItsPermissions) {
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    const std::string expected = writePluginData(PluginData{toRules(model.rules())});

    // A link to a file elsewhere: the linked file gets the rules, the link stays a link.
    fs::create_directories(folder / "elsewhere");
    const std::string target = file("elsewhere/target.json", "old");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("elsewhere/target.json", folder / "link.json");
    exportTo((folder / "link.json").string());
    EXPECT_FALSE(header.alertErrorMessage);
    EXPECT_TRUE(fs::is_symlink(folder / "link.json"));
    EXPECT_EQ(read(target), expected);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A link whose target does not exist yet: the target is made.
    fs::create_symlink("elsewhere/new.json", folder / "dangling.json");
    exportTo((folder / "dangling.json").string());
    EXPECT_EQ(read((folder / "elsewhere" / "new.json").string()), expected);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.json"));

    // The longest name the file system takes (the temporary name must not be longer).
    const std::string longName = std::string(250, 'n') + ".json";
    exportTo((folder / longName).string());
    EXPECT_FALSE(header.alertErrorMessage) << header.alertErrorMessage.value_or("");
    EXPECT_EQ(read((folder / longName).string()), expected);
    // A picked file without an ending is written under that very name.
    const std::string bare = file(std::string(252, 'b'), "old");
    exportTo(bare);
    EXPECT_EQ(read(bare), expected);
    std::error_code tooLong;
    EXPECT_FALSE(fs::exists(bare + ".json", tooLong));
    // Nothing else is left in the folders.
    std::size_t entries = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        entries += fs::is_regular_file(e.symlink_status());
    EXPECT_EQ(entries, 4u);
}

TEST_F(HeaderView, AFileInAReadOnlyFolderIsWrittenInPlaceAndAFailureKeepsTheOldFile) {
    NoFilePermissionOverride asAUser; // root would write anywhere
    setRules({RuleEntry::newRule(OutputEntryType::NoteOn, 1)});
    const std::string expected = writePluginData(PluginData{toRules(model.rules())});
    fs::create_directories(folder / "locked");
    const std::string writable = file("locked/writable.json", std::string(100000, 'x'));
    const std::string readOnly = file("locked/read-only.json", "old rules");
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);

    exportTo(writable);
    EXPECT_FALSE(header.alertErrorMessage) << header.alertErrorMessage.value_or("");
    EXPECT_EQ(read(writable), expected); // shorter than before: nothing of the old is left

    exportTo(readOnly);
    ASSERT_TRUE(header.alertErrorMessage);
    EXPECT_NE(header.alertErrorMessage->find("read-only.json"), std::string::npos);
    EXPECT_EQ(read(readOnly), "old rules");
    tap("OK");
    exportTo((folder / "locked" / "new.json").string());
    EXPECT_TRUE(header.alertErrorMessage);
    EXPECT_FALSE(fs::exists(folder / "locked" / "new.json"));
    fs::permissions(folder / "locked", fs::perms::owner_all);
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

// A full file system (a small tmpfs mounted in a mount namespace of the child's own)
// refuses the new file and the room to write in place alike; old files stay whole and
// no temporary file is left.
TEST(RulesDocument, AFullFileSystemRefusesTheExportAndKeepsTheOldFiles) {
    const int code = exitCodeInChild([] {
        const ProcessFolder scratch("full-");
        const fs::path& folder = scratch.path;
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
            return cannotSetUp;
        std::ofstream(folder / "replaced.json") << "old rules";
        std::ofstream(folder / "linked.json") << "linked rules";
        fs::create_hard_link(folder / "linked.json", folder / "other-name.json");
        RuleEntry big = RuleEntry::newRule(OutputEntryType::SystemExclusive, 1);
        big.output.systemExclusive = model::Bytes(100'000, 0x7f);
        const RuleList rules = identified({big});
        int failures = 0;
        for (const char* name : {"replaced.json", "linked.json", "new.json"}) {
            const auto error = exportRulesFile(rules, (folder / name).string());
            if (error != "The file \"" + std::string(name) +
                             "\" could not be saved: No space left on device.") {
                std::fprintf(stderr, "%s: %s\n", name, error.value_or("saved").c_str());
                ++failures;
            }
        }
        if (readFile((folder / "replaced.json").string()) != "old rules" ||
            readFile((folder / "linked.json").string()) != "linked rules" ||
            filesIn(folder) !=
                std::vector<std::string>{"linked.json", "other-name.json", "replaced.json"}) {
            std::fprintf(stderr, "the old files changed or another file was left\n");
            ++failures;
        }
        return failures;
    });
    if (code == cannotSetUp) GTEST_SKIP() << "no tmpfs can be mounted here";
}

// As a user (nobody, in group "users" too): replacing a file keeps its group, extended
// attributes and mode; a file whose group the user is not in is written in place, so
// that it keeps them as well.
TEST(RulesDocument, AnExportKeepsTheGroupExtendedAttributesAndModeOfTheFile) {
    const int code = exitCodeInChild([] {
        constexpr uid_t nobody = 65534;
        constexpr gid_t nogroup = 65534, users = 100, daemonGroup = 1;
        if (geteuid() != 0) return cannotSetUp;
        const ProcessFolder scratch("attributes-"); // the user removes it: it is the owner
        const fs::path& folder = scratch.path;
        struct Case {
            const char* name;
            gid_t group;
            mode_t mode;
            bool replaced; // else written in place, the same inode
        };
        const Case cases[] = {{"shared.json", users, 0664, true},
                              {"foreign.json", daemonGroup, 0640, false}};
        bool attributes = true;
        for (const Case& c : cases) {
            const std::string path = (folder / c.name).string();
            std::ofstream(path) << "old rules";
            if (chown(path.c_str(), nobody, c.group) != 0 || chmod(path.c_str(), c.mode) != 0)
                return cannotSetUp;
            attributes = attributes && setxattr(path.c_str(), "user.origin", "kept", 4, 0) == 0;
        }
        const gid_t groups[] = {users};
        if (chown(folder.c_str(), nobody, nogroup) != 0 || setgroups(1, groups) != 0 ||
            setgid(nogroup) != 0 || setuid(nobody) != 0)
            return cannotSetUp;
        umask(022);
        const RuleList rules = identified(noteRules(2));
        const std::string expected = writePluginData(PluginData{toRules(rules)});
        int failures = 0;
        for (const Case& c : cases) {
            const std::string path = (folder / c.name).string();
            struct stat before {};
            struct stat after {};
            stat(path.c_str(), &before);
            const auto error = exportRulesFile(rules, path);
            stat(path.c_str(), &after);
            char origin[16] = {};
            const bool originKept =
                !attributes || getxattr(path.c_str(), "user.origin", origin, sizeof origin) == 4;
            if (error || readFile(path) != expected || after.st_gid != c.group ||
                (after.st_mode & 07777) != c.mode || !originKept ||
                (after.st_ino != before.st_ino) != c.replaced) {
                std::fprintf(stderr, "%s: %s, group %u, mode %o, attribute %s, inode %s\n", c.name,
                             error.value_or("saved").c_str(), unsigned(after.st_gid),
                             unsigned(after.st_mode & 07777), origin,
                             after.st_ino == before.st_ino ? "kept" : "new");
                ++failures;
            }
        }
        if (filesIn(folder).size() != 2) {
            std::fprintf(stderr, "a temporary file was left\n");
            ++failures;
        }
        return failures;
    });
    if (code == cannotSetUp) GTEST_SKIP() << "cannot act as the user nobody here";
}

// A file written in place (it has another name) is not read whole to keep it safe: only
// what the new contents cover is kept aside, so a file of gigabytes takes no more memory
// than the rules.
TEST(RulesDocument, AHugeFileWrittenInPlaceIsNotReadWhole) {
    if (!addressSpaceLimitsWork())
        GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit";
    const int code = exitCodeInChild([] {
        const ProcessFolder scratch("huge-in-place-");
        const fs::path& folder = scratch.path;
        const std::string path = (folder / "huge.json").string();
        std::ofstream(path) << "old";
        fs::resize_file(path, 6ull << 30); // sparse: it takes no room on the disk
        fs::create_hard_link(path, folder / "other-name.json");
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = 300ull * 1024 * 1024;
        setrlimit(RLIMIT_AS, &limit);
        const RuleList rules = identified(noteRules(3));
        const auto error = exportRulesFile(rules, path);
        if (error || readFile((folder / "other-name.json").string()) !=
                         writePluginData(PluginData{toRules(rules)})) {
            std::fprintf(stderr, "%s\n", error.value_or("other contents").c_str());
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

} // namespace
} // namespace tessivane::editor::testing
