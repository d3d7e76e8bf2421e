/*
 * Exercises the models behind the monitor, Desktop and arrangement choosers without any widgets.
 * The rigs join a faked set of displays and Desktops to a stored field and to a log of selection
 * callbacks. A choice travels from the model through the field's binding and then to the callback,
 * and the log captures the field's value at that moment, so the order of the two is visible. The
 * write counter shows the opposite case: looking at a model must not store anything.
 */
#include "ui/editor/picker_models.h"

#include <gtest/gtest.h>

#include "spaces/space_count_snapshot.h"
#include "support/label_world.h"
#include "ui/editor/radial_menu_model.h"
#include "ui/recorded_field.h"

namespace lw {
namespace {

using testing::displayEntry;
using testing::kMonitorA;
using testing::LabelWorld;

// A field of the owner that counts its writes.
template <class T>
using Field = testing::RecordedField<T>;

// Members are initialised in declaration order, so the world and the field must stay above the
// model, which is built from them. The callback captures this, so a rig has to stay where it was
// built.
struct MonitorRig {
  LabelWorld w;
  Field<std::string> monitor;
  std::vector<std::string> events;
  MonitorPickerModel model;

  // The callback reads the field while it runs; had the model called it before writing, the log
  // would show the old label in the brackets.
  explicit MonitorRig(std::string stored, int monitors = 2)
      : w(monitors),
        monitor{std::move(stored)},
        model(*w.monitors, *w.labels, monitor.binding(),
              [this](const auto& l) { events.push_back("selected " + l + " (field " + monitor.value + ")"); }) {}
};

TEST(MonitorPickerModel, TwoDisplays) {
  MonitorRig r("Any Monitor");
  EXPECT_EQ(r.model.availableMonitors(), (std::vector<std::string>{"Monitor 1", "Monitor 2", "Any Monitor"}));
  EXPECT_EQ(r.model.shortLabel(), "Any");
  EXPECT_EQ(r.model.helpText(), "Select preferred monitor");
  EXPECT_EQ(r.model.rows(),
            (std::vector<PickerRow>{
                {"Monitor 1", "display", false}, {"Monitor 2", "display", false}, {"Any Monitor", "display.2", true}}));
  EXPECT_EQ(r.model.footerText(), "'Any Monitor' will place the app on any available monitor");

  r.model.pressChip();
  ASSERT_TRUE(r.model.isShowing());
  r.model.choose("Monitor 2");
  EXPECT_EQ(r.events, (std::vector<std::string>{"selected Monitor 2 (field Monitor 2)"})) << "binding set first";
  EXPECT_FALSE(r.model.isShowing());
  EXPECT_EQ(r.model.shortLabel(), "M2");
}

TEST(MonitorPickerModel, LabelsThatCannotBeHonoured) {
  struct Case {
    const char* stored;
    const char* chip;
    bool available;
  };
  // With two displays, "Monitor 3" keeps its number on the chip though it cannot be used. "Monitor
  // " has the prefix but no number and gives a bare M, while "Elsewhere" lacks the prefix and
  // gives M?.
  for (auto c : std::vector<Case>{{"Monitor 3", "M3", false},
                                  {"Monitor ", "M", false},
                                  {"Elsewhere", "M?", false},
                                  {"Monitor 1", "M1", true}}) {
    MonitorRig r(c.stored);
    EXPECT_EQ(r.model.shortLabel(), c.chip) << c.stored;
    EXPECT_EQ(r.model.isAvailable(), c.available) << c.stored;
    const auto rows = r.model.rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](auto& row) { return row.selected; }), c.available ? 1 : 0)
        << c.stored;
  }
  MonitorRig r("Monitor 3");
  EXPECT_EQ(r.model.helpText(), "Monitor 3 is not currently connected. App will be placed on the primary monitor.");
}

TEST(MonitorPickerModel, OneOrNoDisplayWritesNothingWhenShown) {
  // With one display the list holds just "Monitor 1", without "Any Monitor", so neither stored
  // label matches an entry. The selection must still return the label unchanged.
  for (const char* stored : {"Any Monitor", "Monitor 2"}) {
    MonitorRig r(stored, 1);
    EXPECT_EQ(r.model.availableMonitors(), (std::vector<std::string>{"Monitor 1"}));
    EXPECT_EQ(r.model.footerText(), "Only one monitor detected");
    // The stored label and its warning stay: labels sync to every computer of the user.
    EXPECT_EQ(r.monitor.writes, 0);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.model.selection(), stored);
  }
  // Without displays there are no rows at all, so even "Monitor 1" is unavailable. The footer is
  // the same as for one display.
  MonitorRig none("Monitor 1", 0);
  EXPECT_TRUE(none.model.availableMonitors().empty());
  EXPECT_TRUE(none.model.rows().empty());
  EXPECT_EQ(none.model.footerText(), "Only one monitor detected");
  EXPECT_FALSE(none.model.isAvailable());
}

// The monitor label and the layouts are plain members read through lambdas, so a test can change
// them after construction and the model sees the new value at its next call. The snapshot and the
// model sit behind pointers because they are built in the constructor body, once the fake service
// has its Desktops.
struct SpaceRig {
  LabelWorld w;
  std::unique_ptr<SpaceCountSnapshot> snapshot;
  std::string monitor = "Monitor 1";
  Field<std::optional<int>> space;
  std::optional<std::vector<SpaceLayout>> layouts;
  std::vector<std::string> events;
  std::unique_ptr<SpacePickerModel> model;

  SpaceRig(std::optional<int> stored, int desktops, std::optional<std::string> bundle = std::nullopt) {
    setDesktops(desktops);
    snapshot = std::make_unique<SpaceCountSnapshot>([this]() -> SpacesService& { return w.service; });
    // Assigned to the value itself and not through the binding, so the starting value does not
    // count as a write.
    space.value = stored;
    model = std::make_unique<SpacePickerModel>(
        *w.labels, *snapshot,
        SpacePickerFields{[this] { return monitor; }, space.binding(), [this] { return layouts; }, std::move(bundle),
                          [this](std::optional<int> n) {
                            // In the log, -1 stands for no Desktop.
                            events.push_back("selected " + std::to_string(n.value_or(-1)) + " (field " +
                                             std::to_string(space.value.value_or(-1)) + ")");
                          }});
  }
  // Replaces the whole list with a single display whose Space ids run from 1 to count, so an id
  // equals its Desktop number in these tests. A count of 0 leaves the display in place with an
  // empty list. The snapshot is not refreshed here; a test that changes the service later has to
  // do that itself.
  void setDesktops(int count) {
    w.service.stubbedDisplaySpaces = ManagedDisplaySpaces{displayEntry(kMonitorA, {})};
    for (int i = 1; i <= count; ++i)
      w.service.stubbedDisplaySpaces->at(0)["Spaces"].push_back({{"ManagedSpaceID", i}, {"type", 0}});
  }
  // Returns the one-based positions of the selected rows. A position equals the Desktop number
  // because the rows follow the list, which starts at 1.
  std::vector<int> checked() const {
    std::vector<int> out;
    auto rows = model->rows();
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].selected) out.push_back(static_cast<int>(i + 1));
    return out;
  }
};

TEST(SpacePickerModel, ChipTextsAndWarnings) {
  struct Case {
    std::optional<int> stored;
    int desktops;
    const char* chip;
    bool missing;
  };
  // The chip keeps the digits of a missing Desktop up to 20: 20 with no Desktops gives S20, but 21
  // gives S?. Above that the Desktop must exist, so 25 of 30 shows S25 and 25 of 3 shows S?. No
  // stored number also gives S?, yet it is not reported as missing, whereas a stored 0 is.
  for (auto c : std::vector<Case>{{5, 3, "S5", true},
                                  {25, 30, "S25", false},
                                  {25, 3, "S?", true},
                                  {21, 0, "S?", true},  // a display without Desktops
                                  {20, 0, "S20", true},
                                  {std::nullopt, 3, "S?", false},
                                  {0, 3, "S0", true},
                                  {3, 3, "S3", false}}) {
    SpaceRig r(c.stored, c.desktops);
    EXPECT_EQ(r.model->shortLabel(), c.chip) << c.stored.value_or(-1) << "/" << c.desktops;
    EXPECT_EQ(r.model->isSpaceMissing(), c.missing) << c.stored.value_or(-1) << "/" << c.desktops;
  }

  SpaceRig r(5, 3);
  EXPECT_EQ(r.model->helpText(),
            "Desktop 5 no longer exists. App will be placed on the closest available Desktop when restoring.");
  // The missing Desktop 5 gets no row of its own: three rows for three Desktops, none of them
  // checked.
  EXPECT_EQ(r.model->rows().size(), 3u);
  EXPECT_TRUE(r.checked().empty());
  EXPECT_EQ(r.model->footerText(), "Desktop 5 no longer exists on this computer");

  SpaceRig set(2, 3);
  EXPECT_EQ(set.model->helpText(), "Set to Desktop 2 on Monitor 1");
  EXPECT_EQ(set.model->footerText(), "Pick which Desktop the app should land on");
  EXPECT_EQ(set.model->title(), "Select Desktop on Monitor 1");
  EXPECT_EQ(set.checked(), std::vector<int>{2});
}

TEST(SpacePickerModel, WhenTheChooserShows) {
  struct Case {
    int desktops;
    const char* monitor;
    bool shows;
  };
  // One Desktop leaves nothing to choose, so the first case is false. "Monitor 3" stays false
  // although four Desktops exist, because the label has to lead to a list first; "Any Monitor"
  // does.
  for (auto c : std::vector<Case>{{1, "Monitor 1", false},
                                  {4, "Monitor 1", true},
                                  {4, "Monitor 2", true},  // the list every monitor shares
                                  {4, "Monitor 3", false},
                                  {4, "Any Monitor", true}}) {
    SpaceRig r(std::nullopt, c.desktops);
    r.monitor = c.monitor;
    EXPECT_EQ(r.model->hasMultipleSpaces(), c.shows) << c.desktops << " " << c.monitor;
  }
  SpaceRig unreadable(std::nullopt, 4);
  // The service now has no answer at all, which differs from an empty list. The refresh makes the
  // snapshot ask again, and an unreadable list hides the chooser.
  unreadable.w.service.stubbedDisplaySpaces.reset();
  unreadable.snapshot->refresh();
  EXPECT_FALSE(unreadable.model->hasMultipleSpaces());

  SpaceRig any(std::nullopt, 4);
  any.monitor = "Any Monitor";
  EXPECT_EQ(any.model->rows().size(), 4u);
  EXPECT_EQ(any.model->footerText(),
            "Desktops shown for the primary monitor. Will use the same Desktop on whichever monitor is active.");
  SpaceRig one(std::nullopt, 1);
  EXPECT_EQ(one.model->footerText(), "This monitor has only one Desktop");
  EXPECT_EQ(one.model->rows().size(), 1u);
}

TEST(SpacePickerModel, AutoDetectedSpaceUntilOneIsChosen) {
  SpaceRig r(std::nullopt, 4, "org.example.App");
  EXPECT_EQ(r.model->helpText(), "No Desktop saved yet. Click to choose which Desktop this app should land on.");
  // The captured layout has a window of this bundle on Desktop 2, so the chip and the checked row
  // follow it while the stored field is still empty.
  r.layouts = std::vector<SpaceLayout>{{kMonitorA, 2, SpaceType::user, {{"org.example.App", ""}}}};
  EXPECT_EQ(r.model->shortLabel(), "S2");
  EXPECT_EQ(r.checked(), std::vector<int>{2});
  EXPECT_EQ(r.model->helpText(), "Auto-detected: Desktop 2 on Monitor 1 (from last capture). Click to override.");
  EXPECT_EQ(r.space.writes, 0) << "an auto-detected Desktop is not stored by showing it";

  // The count is taken just before the press, so reads made by the earlier calls cannot satisfy
  // the check.
  int reads = r.w.service.copyManagedDisplaySpacesCallCount;
  r.model->pressChip();
  EXPECT_GT(r.w.service.copyManagedDisplaySpacesCallCount, reads) << "a press reads the list again";
  EXPECT_TRUE(r.model->isShowing());
  // Choosing the Desktop that was already detected still stores it, which turns the help text from
  // "Auto-detected" into "Set to".
  r.model->choose(2);
  EXPECT_EQ(r.events, (std::vector<std::string>{"selected 2 (field 2)"}));
  EXPECT_FALSE(r.model->isShowing());
  EXPECT_EQ(r.model->helpText(), "Set to Desktop 2 on Monitor 1");

  // The same layouts are of no use without a bundle to look for, so nothing is detected.
  SpaceRig noBundle(std::nullopt, 4);
  noBundle.layouts = r.layouts;
  EXPECT_EQ(noBundle.model->shortLabel(), "S?");
  EXPECT_TRUE(noBundle.checked().empty());
}

TEST(SpacePickerModel, FullscreenRowsAndTheMonitorRepair) {
  SpaceRig r(std::nullopt, 4);
  // The list entry itself still says type 0; the type set here is keyed by Space id 3, which is
  // the row at index 2. The neighbouring row keeps its plain name and symbol.
  r.w.service.stubbedSpaceTypes[3] = 4;
  auto rows = r.model->rows();
  EXPECT_EQ(rows[2], (PickerRow{"Fullscreen (Desktop 3)", "rectangle.fill", false}));
  EXPECT_EQ(rows[1], (PickerRow{"Desktop 2", "rectangle", false}));

  // From here the displays have their own lists: the second one has Desktops 1 and 2 and shows 2.
  // A stored 4 is therefore valid on the first display but not on the second, where it becomes 2.
  r.w.separateLists({1, 2, 3, 4}, {1, 2});
  r.w.service.stubbedCurrentSpace[testing::kMonitorB] = 2;
  EXPECT_EQ(desktopAfterMonitorChange(*r.w.labels, "Monitor 2", 2), 2) << "exists there: kept";
  EXPECT_EQ(desktopAfterMonitorChange(*r.w.labels, "Monitor 2", 4), 2) << "replaced by the Desktop shown there";
  EXPECT_EQ(desktopAfterMonitorChange(*r.w.labels, "Monitor 3", 4), std::nullopt) << "cleared when none can be told";
  EXPECT_EQ(desktopAfterMonitorChange(*r.w.labels, "Monitor 3", std::nullopt), std::nullopt);
}

// ---- the arrangement chooser ----

TEST(RadialMenuModel, ChoiceRule) {
  Field<WindowArrangement> field{WindowArrangement::leftHalf};
  std::vector<std::string> events;
  RadialMenuModel model(field.binding(), [&](WindowArrangement a) {
    // Logs the reported arrangement beside the field's value. Equal halves show that the field was
    // written first, and that clearing reports the new empty value, not the cell that was pressed.
    events.push_back(std::string(displayName(a)) + " / " + std::string(displayName(field.value)));
  });

  model.open();
  model.choose(WindowArrangement::leftHalf);
  EXPECT_EQ(field.value, WindowArrangement::none) << "the current value clears";
  EXPECT_FALSE(model.isPresented());

  model.open();
  model.dismiss();  // the dim layer
  // Still the one write and one event from the choice above: dismissing neither stores nor
  // reports.
  EXPECT_EQ(field.writes, 1);
  EXPECT_EQ(events.size(), 1u);

  field.value = WindowArrangement::fullscreen;  // no cell of its own: any cell replaces it
  EXPECT_FALSE(std::any_of(kRadialMenuArrangements.begin(), kRadialMenuArrangements.end(),
                           [&](auto a) { return model.isSelected(a); }));
  // Chosen without calling open again; the rule depends on the field's value and not on whether
  // the menu is up.
  model.choose(WindowArrangement::center);
  EXPECT_EQ(events, (std::vector<std::string>{"No Arrangement / No Arrangement", "Center / Center"}));
}

TEST(RadialMenuModel, Regions) {
  using A = WindowArrangement;
  struct Case {
    A arrangement;
    std::optional<Rect> region;
  };
  // The area is 24 wide and 20 high, so a swap of the axes would show. Halves are 12 wide or 10
  // high, and y grows downwards, which puts the bottom half at y = 10. The centre region leaves 4
  // on each side: 24 - 8 = 16 and 20 - 8 = 12.
  for (auto c : std::vector<Case>{{A::leftHalf, Rect(0, 0, 12, 20)},
                                  {A::rightHalf, Rect(12, 0, 12, 20)},
                                  {A::topHalf, Rect(0, 0, 24, 10)},
                                  {A::bottomHalf, Rect(0, 10, 24, 10)},
                                  {A::topLeft, Rect(0, 0, 12, 10)},
                                  {A::topRight, Rect(12, 0, 12, 10)},
                                  {A::bottomLeft, Rect(0, 10, 12, 10)},
                                  {A::bottomRight, Rect(12, 10, 12, 10)},
                                  {A::fullscreen, Rect(0, 0, 24, 20)},
                                  {A::center, Rect(4, 4, 16, 12)},
                                  {A::none, std::nullopt}})
    EXPECT_EQ(arrangementRegion(c.arrangement, 24, 20), c.region) << displayName(c.arrangement);
}

}  // namespace
}  // namespace lw
