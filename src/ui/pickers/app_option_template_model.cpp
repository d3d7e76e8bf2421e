/*
 * Supplies the fixed catalogue of launch-option templates, filters it by search text and turns a
 * chosen template into a new option. `addTemplate` joins the steps: it reads the list behind the
 * binding, appends the option and writes the whole list back.
 */
#include "ui/pickers/app_option_template_model.h"

namespace lw {

const std::vector<EnvironmentItem>& appOptionTemplates() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid.
  static const std::vector<EnvironmentItem> templates{
      {"Project Folder", AppOptionType::folder, "Folder opened with the app on launch (VSCode, etc.)", "folder.fill",
       "\U0001F539 Files & Folders"},
      {"Project File", AppOptionType::file, "File opened with the app (project, document, etc.)", "doc.fill",
       "\U0001F539 Files & Folders"},
      {"Terminal Command", AppOptionType::terminalCommand, "Shell command run on launch (terminal apps only)",
       "terminal.fill", "\U0001F539 Automation"},
      {"Deeplink", AppOptionType::deeplink, "App deeplink (vscode://, slack://, spotify://)", "link.circle.fill",
       "\U0001F539 Automation"},
  };
  return templates;
}

std::vector<EnvironmentItem> filteredTemplates(const std::string& searchText) {
  return filteredItems(appOptionTemplates(), searchText);
}

AppOption makeTemplateOption(const EnvironmentItem& item) {
  // Each call draws a new id, so adding the same template twice gives two separate options.
  return AppOption{Uuid::random(), item.name, item.type, "", true};
}

void addTemplate(const Binding<std::vector<AppOption>>& customOptions, const EnvironmentItem& item) {
  std::vector<AppOption> options = customOptions();
  // `options` is a local copy; the change reaches the binding only through `set` below.
  options.push_back(makeTemplateOption(item));
  customOptions.set(options);
}

std::string noTemplatesMessage(const std::string& searchText) { return "No templates match '" + searchText + "'"; }

}  // namespace lw
