#pragma once
// The launch-option templates an application row adds from, searched and grouped as the
// environment catalogue is. Qt-free.

#include <string>
#include <vector>

#include "ui/editor/binding.h"
#include "ui/pickers/environment_picker_model.h"

namespace lw {

const std::vector<EnvironmentItem>& appOptionTemplates();

std::vector<EnvironmentItem> filteredTemplates(const std::string& searchText);

// The new option a template adds: named after it, of its kind, empty and enabled.
AppOption makeTemplateOption(const EnvironmentItem& item);

// Appends the template's new option after those already there.
void addTemplate(const Binding<std::vector<AppOption>>& customOptions, const EnvironmentItem& item);

std::string noTemplatesMessage(const std::string& searchText);

}  // namespace lw
