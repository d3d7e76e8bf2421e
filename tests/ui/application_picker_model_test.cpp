/*
 * Checks how dropped files and folders become application entries, without any widgets. The free
 * functions are tested first: they classify an item, decide whether the user must choose, build an
 * entry and merge it into the list by path. The fixture then runs the whole path through
 * ApplicationPickerModel, which handles the items of a drop one after another. It parks each
 * question about a default application until the test answers it, so the state between question
 * and answer can be checked.
 */
#include "ui/pickers/application_picker_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <map>

#include "base/files.h"
#include "base/log.h"
#include "platform/apps/app_identity.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

const OpeningApplication kEditor{"Text Editor", "/usr/share/applications/org.example.Editor.desktop",
                                 "org.example.Editor"};
const OpeningApplication kViewer{"Viewer", "/usr/share/applications/viewer.desktop", "viewer"};
// Carries the file manager's identity. As a default application it does not settle the matter, and
// the user is asked instead.
const OpeningApplication kFiles{"Files", "/usr/share/applications/org.gnome.Nautilus.desktop",
                                std::string(apps::app_identities::kFileManager)};

// Each call draws a new id, so two options made from the same arguments still differ. Reuse the
// returned object where equality is expected.
AppOption option(std::string name, AppOptionType type, std::string value) {
  return AppOption{Uuid::random(), std::move(name), type, std::move(value), true};
}

// The path set here is what merging compares to find an existing entry; fields not set keep their
// defaults.
ApplicationInfo entry(const OpeningApplication& app, std::vector<AppOption> options) {
  ApplicationInfo info;
  info.name = app.name;
  info.path = app.path;
  info.customOptions = std::move(options);
  return info;
}

TEST(MergeDroppedApplication, AppendsNewAndReplacesOnlyTheFileOrFolderOfAnExistingEntry) {
  const AppOption command = option("Startup Command", AppOptionType::terminalCommand, "make");
  const AppOption oldFile = option("a.txt", AppOptionType::file, "/p/a.txt");
  const AppOption secret = option("TOKEN", AppOptionType::secretField, "s");
  ApplicationInfo existing = entry(kEditor, {command, oldFile, secret});
  // These values differ from what entry() leaves behind, so a merge that took them from the
  // dropped entry would fail the comparison below.
  existing.windowArrangement = WindowArrangement::leftHalf;
  existing.preferredMonitor = "Monitor 2";
  existing.preferredDesktop = 3;
  existing.isEnabled = false;
  const ApplicationInfo other = entry(kViewer, {option("b.png", AppOptionType::file, "/p/b.png")});

  // A new application goes to the end, as it is.
  const ApplicationInfo newcomer = entry(OpeningApplication{"Other", "/o.desktop", {}}, {oldFile});
  // No entry has the path /o.desktop, so the list grows from two to three and the first two keep
  // their places.
  auto appended = mergeDroppedApplication(newcomer, {existing, other});
  ASSERT_EQ(appended.size(), 3u);
  EXPECT_EQ(appended[2], newcomer);

  // The same path: a folder takes the file's place after the other options, everything else stays.
  const AppOption folder = option("site", AppOptionType::folder, "/p/site");
  ApplicationInfo dropped = entry(kEditor, {folder});
  auto merged = mergeDroppedApplication(dropped, {existing, other});
  ASSERT_EQ(merged.size(), 2u);
  ApplicationInfo expected = existing;
  // Worked through: command, a.txt and secret lose the file option, then the folder goes to the
  // end, giving command, secret, site. File and folder share one slot, so a folder also displaces
  // a file.
  expected.customOptions = {command, secret, folder};
  EXPECT_EQ(merged[0], expected);
  EXPECT_EQ(merged[1], other);
}

TEST(DroppedItems, KindAndWhetherTheUserChooses) {
  files::TemporaryDirectory dir{"larchwise-drop"};
  fs::create_directories(dir.path() / "site");
  fs::create_directories(dir.path() / "Notes.bundle");
  std::ofstream(dir.path() / "a.txt") << "x";
  struct Case {
    fs::path path;
    DroppedItemKind kind;
  };
  // A trailing slash does not change the kind. Notes.bundle is a directory on disk and still
  // counts as a file, while /dev/null exists but is neither a regular file nor a directory.
  const Case cases[] = {
      {dir.path() / "site", DroppedItemKind::plainFolder},  {dir.path() / "site/", DroppedItemKind::plainFolder},
      {dir.path() / "Notes.bundle", DroppedItemKind::file}, {dir.path() / "a.txt", DroppedItemKind::file},
      {dir.path() / "gone.txt", DroppedItemKind::missing},  {"/dev/null", DroppedItemKind::unsupported},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyDroppedItem(c.path), c.kind) << c.path;

  // A plain folder asks even though a default is given. A file asks only without a default or when
  // the default is the file manager.
  EXPECT_TRUE(needsApplicationChoice(DroppedItemKind::plainFolder, kEditor));
  EXPECT_FALSE(needsApplicationChoice(DroppedItemKind::file, kEditor));
  EXPECT_TRUE(needsApplicationChoice(DroppedItemKind::file, std::nullopt));
  EXPECT_TRUE(needsApplicationChoice(DroppedItemKind::file, kFiles));

  // The entry takes its name and path from the chosen application; the dropped item appears only
  // as its single, enabled option.
  const ApplicationInfo bundle = makeDroppedApplication(dir.path() / "Notes.bundle", DroppedItemKind::file, kViewer);
  EXPECT_EQ(bundle.name, "Viewer");
  EXPECT_EQ(bundle.path, kViewer.path);
  ASSERT_EQ(bundle.customOptions.size(), 1u);
  EXPECT_EQ(bundle.customOptions[0].name, "Notes.bundle");
  EXPECT_EQ(bundle.customOptions[0].type, AppOptionType::file);
  EXPECT_EQ(bundle.customOptions[0].value, (dir.path() / "Notes.bundle").string());
  EXPECT_TRUE(bundle.customOptions[0].isEnabled);
}

// A section over a plain list; default applications answer when the test says so.
struct Section : ::testing::Test {
  files::TemporaryDirectory dir{"larchwise-drop"};
  std::vector<ApplicationInfo> apps;
  bool addRequest = false;
  std::map<std::string, std::optional<OpeningApplication>> defaults;  // by file name
  // Unanswered questions with the callbacks that resume the model. Holding them here imitates a
  // lookup that finishes later.
  std::vector<std::pair<std::string, std::function<void(std::optional<OpeningApplication>)>>> pendingDefaults;
  std::deque<std::optional<OpeningApplication>> choices;
  std::vector<std::string> chooserAsked;
  // Declared last, so it is destroyed before the list, flag and queues that its callbacks use. A
  // test may also reset it early.
  std::unique_ptr<ApplicationPickerModel> model;

  Section() {
    model = std::make_unique<ApplicationPickerModel>(ApplicationPickerModel::Dependencies{
        Binding<std::vector<ApplicationInfo>>::to(apps), Binding<bool>::to(addRequest),
        [this](const std::string& item, auto answer) { pendingDefaults.emplace_back(item, std::move(answer)); },
        [this](const std::string& item) {
          chooserAsked.push_back(fs::path(item).filename().string());
          // With no choice queued the chooser counts as cancelled. Otherwise each question uses up
          // one choice from the front.
          auto next = choices.empty() ? std::nullopt : choices.front();
          if (!choices.empty()) choices.pop_front();
          return next;
        }});
  }

  std::string file(const std::string& name) {
    std::ofstream(dir.path() / name) << "x";
    return (dir.path() / name).string();
  }
  std::string folder(const std::string& name) {
    fs::create_directories(dir.path() / name);
    return (dir.path() / name).string();
  }
  // Answers the default-application questions, one at a time, until none is left.
  void answerDefaults() {
    while (!pendingDefaults.empty()) {
      // Copied out before the erase and the call: the answer may start the next item, which adds a
      // question to this same vector and could invalidate a reference into it.
      auto [item, answer] = pendingDefaults.front();
      pendingDefaults.erase(pendingDefaults.begin());
      // A file name missing from the map yields an empty optional, which means the item has no
      // default application.
      answer(defaults[fs::path(item).filename().string()]);
    }
  }
};

TEST_F(Section, DocumentAddsThenUpdatesItsApplication) {
  log::Capture log;
  defaults["a.txt"] = kEditor;
  defaults["b.txt"] = kEditor;
  model->handleDrop({file("a.txt")});
  answerDefaults();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].name, "Text Editor");
  EXPECT_EQ(apps[0].customOptions[0].value, (dir.path() / "a.txt").string());
  EXPECT_TRUE(log.contains("\u2705 Added Text Editor \u2192 a.txt via drag-drop"));

  // Added behind a.txt on purpose. The second drop removes a.txt and appends b.txt, so the command
  // moves from index 1 to index 0.
  apps[0].customOptions.push_back(option("Startup Command", AppOptionType::terminalCommand, "ls"));
  model->handleDrop({file("b.txt")});
  answerDefaults();
  ASSERT_EQ(apps.size(), 1u);
  ASSERT_EQ(apps[0].customOptions.size(), 2u);
  EXPECT_EQ(apps[0].customOptions[0].type, AppOptionType::terminalCommand);
  EXPECT_EQ(apps[0].customOptions[1].name, "b.txt");
  EXPECT_TRUE(log.contains("\u2705 Updated Text Editor \u2192 b.txt via drag-drop"));
  EXPECT_TRUE(chooserAsked.empty());
}

TEST_F(Section, ItemsRunInDropOrderAndACancelledChooserSkipsOnlyItsItem) {
  log::Capture log;
  defaults["a.txt"] = kEditor;
  defaults["c.png"] = kViewer;
  const auto a = file("a.txt");
  const auto site = folder("site");
  const auto c = file("c.png");
  choices.push_back(std::nullopt);  // the folder's chooser is cancelled
  model->handleDrop({a, site, c});
  // One item at a time: the second is not looked at before the first has ended.
  ASSERT_EQ(pendingDefaults.size(), 1u);
  EXPECT_EQ(pendingDefaults[0].first, a);
  // Answering a.txt lets the model go on to the folder, whose chooser is cancelled, and then to
  // c.png, which asks its own question. The loop answers that one too, so two entries are added.
  answerDefaults();
  EXPECT_FALSE(model->isHandlingDrops());
  EXPECT_EQ(chooserAsked, std::vector<std::string>{"site"});
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].name, "Text Editor");
  EXPECT_EQ(apps[1].name, "Viewer");
  EXPECT_EQ(log.count("via drag-drop"), 2u);
}

TEST_F(Section, FolderAndFileManagerDefaultsAskTheUser) {
  defaults["notes.txt"] = kFiles;
  // The folder takes kEditor. notes.txt has the file manager as its default, so it also reaches
  // the chooser and takes kViewer.
  choices = {kEditor, kViewer};
  model->handleDrop({folder("site"), file("notes.txt")});
  answerDefaults();
  EXPECT_EQ(chooserAsked, (std::vector<std::string>{"site", "notes.txt"}));
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].customOptions[0].type, AppOptionType::folder);
  EXPECT_EQ(apps[1].path, kViewer.path);
  EXPECT_EQ(apps[1].customOptions[0].type, AppOptionType::file);
}

TEST_F(Section, MissingAndSpecialItemsAreSkipped) {
  log::Capture log;
  defaults["a.txt"] = kEditor;
  model->handleDrop({(dir.path() / "gone.txt").string(), "/dev/null", file("a.txt")});
  answerDefaults();
  ASSERT_EQ(apps.size(), 1u);
  // The two skips differ: the special file is logged by its name, null, while the missing one
  // passes without a log line.
  EXPECT_TRUE(log.contains("Skipped null"));
  EXPECT_FALSE(log.contains("gone.txt"));
}

TEST_F(Section, ALateDefaultAnswerAfterTheSectionWentChangesNothing) {
  defaults["a.txt"] = kEditor;
  model->handleDrop({file("a.txt")});
  // The question is still open when the model goes. Its callback stays in the fixture and is
  // called afterwards, so it must notice that the model no longer exists.
  model.reset();
  answerDefaults();
  EXPECT_TRUE(apps.empty());
}

TEST_F(Section, AddRequestIsEdgeTriggeredAndRemovalIsById) {
  addRequest = true;  // standing before the section appears: not a request
  // Marks the starting point for edge detection. The flag was already up, so the next take reports
  // nothing, and the flag is down afterwards.
  model->appeared();
  EXPECT_FALSE(model->takeAddRequest());
  EXPECT_FALSE(addRequest);
  addRequest = true;
  // A flag raised after that is a request. Taking it opens the picker and lowers the flag, so a
  // second take finds nothing.
  EXPECT_TRUE(model->takeAddRequest());
  EXPECT_TRUE(model->showingAppPicker());
  EXPECT_FALSE(addRequest);
  EXPECT_FALSE(model->takeAddRequest());

  apps = {entry(kEditor, {}), entry(kViewer, {})};
  // Saved before the removal, because the viewer then moves from index 1 to index 0.
  const Uuid viewer = apps[1].id;
  model->removeApplication(apps[0].id);
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].id, viewer);
}

}  // namespace
}  // namespace lw
