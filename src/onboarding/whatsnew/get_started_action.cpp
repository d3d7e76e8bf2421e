/*
 * Turns a call to action into its button text, its analytics type and its effect. Each function
 * visits the same variant with one handler per kind, so a kind added to the variant does not
 * compile until all three handle it.
 */
#include "onboarding/whatsnew/get_started_action.h"

#include "base/string_table.h"

namespace lw {

namespace {
// Merges several lambdas into one callable whose overloads std::visit picks from by type; the
// guide below deduces the lambda types.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

std::string ctaLabel(const GetStartedAction& action, const StringTable& strings) {
  return std::visit(
      Overloaded{[&](const GetStartedAction::OpenSettings& open) {
                   // A tab with raw value "general" reads "Open general" in English, and ctaType()
                   // gives "open_settings_general".
                   return formatString(strings.text("whatsnew.cta.opensettings", "Open %@"),
                                       {std::string(rawValue(open.tab))});
                 },
                 [&](const GetStartedAction::OpenURL&) { return strings.text("whatsnew.cta.learnmore", "Learn more"); },
                 [](const GetStartedAction::Custom& custom) { return custom.label; }},
      action.kind);
}

std::string ctaType(const GetStartedAction& action) {
  return std::visit(Overloaded{[](const GetStartedAction::OpenSettings& open) {
                                 return "open_settings_" + std::string(rawValue(open.tab));
                               },
                               [](const GetStartedAction::OpenURL&) { return std::string("open_url"); },
                               [](const GetStartedAction::Custom& custom) { return "custom_" + custom.label; }},
                    action.kind);
}

void handleCTATap(const GetStartedAction& action, const GetStartedActions& actions,
                  const std::function<void(const std::string&)>& onCTATapped, const std::function<void()>& onDismiss) {
  // Reporting comes first and dismissing last, so a callback that tears down the sheet runs after
  // the action has been used. A callback that is not set is skipped and the remaining steps still
  // run.
  if (onCTATapped) onCTATapped(ctaType(action));
  std::visit(Overloaded{[&](const GetStartedAction::OpenSettings& open) {
                          if (actions.showPreferences) actions.showPreferences(open.tab);
                        },
                        [&](const GetStartedAction::OpenURL& open) {
                          if (actions.openURL) actions.openURL(open.url);
                        },
                        [](const GetStartedAction::Custom& custom) {
                          if (custom.action) custom.action();
                        }},
             action.kind);
  if (onDismiss) onDismiss();
}

}  // namespace lw
