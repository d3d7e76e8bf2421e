/*
 * Expands the field codes of an Exec line that is already split into arguments, giving one
 * argument list per process to start. expandExecFieldCodes decides how many commands are needed,
 * expandOnce handles arguments that are a list or icon code as a whole, and expandInline replaces
 * codes inside a single argument.
 */
#include "platform/apps/application_launcher.h"

#include <algorithm>

namespace lw::platform {

namespace {

bool isSingleFileCode(char c) { return c == 'f' || c == 'u'; }

// One argument with its inline codes expanded; nothing when it held only codes that expand to nothing.
std::optional<std::string> expandInline(const std::string& argument, const std::string* file,
                                        const ExecContext& context) {
  std::string out;
  bool hadCode = false;
  for (std::size_t i = 0; i < argument.size(); ++i) {
    // A percent sign at the very end has no code after it and is kept as it is.
    if (argument[i] != '%' || i + 1 == argument.size()) {
      out += argument[i];
      continue;
    }
    char code = argument[++i];
    if (code == '%') {
      out += '%';
      continue;
    }
    hadCode = true;
    if (isSingleFileCode(code)) {
      if (file) out += *file;
    } else if (code == 'c') {
      out += context.name;
    } else if (code == 'k') {
      out += context.desktopFile.string();
    }
    // %F %U %i inside a longer argument, %d %D %n %N %v %m and unknown codes stand for nothing here.
  }
  // An argument that was empty from the start is kept, while "%f" without a file disappears
  // instead of passing an empty string to the program.
  if (hadCode && out.empty()) return std::nullopt;
  return out;
}

std::vector<std::string> expandOnce(const std::vector<std::string>& arguments, const std::string* file,
                                    const ExecContext& context) {
  std::vector<std::string> out;
  for (const auto& argument : arguments) {
    if (argument == "%F" || argument == "%U") {
      // Each file becomes an argument of its own, which an expansion inside one string could not
      // do; with no files nothing is added.
      out.insert(out.end(), context.files.begin(), context.files.end());
    } else if (argument == "%i") {
      if (!context.icon.empty()) {
        out.push_back("--icon");
        out.push_back(context.icon);
      }
    } else if (auto expanded = expandInline(argument, file, context)) {
      out.push_back(std::move(*expanded));
    }
  }
  return out;
}

bool takesOneFile(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) {
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
      if (a[i] != '%') continue;
      if (isSingleFileCode(a[i + 1])) return true;
      ++i;  // "%%" is a literal percent sign
    }
    return false;
  });
}

}  // namespace

std::vector<std::vector<std::string>> expandExecFieldCodes(const std::vector<std::string>& arguments,
                                                           const ExecContext& context) {
  // With three files, "view %f" gives three commands and "view %F" gives one with three arguments.
  // With no files there is still one command, so the program starts without any.
  if (!takesOneFile(arguments) || context.files.size() <= 1) {
    const std::string* file = context.files.empty() ? nullptr : &context.files.front();
    return {expandOnce(arguments, file, context)};
  }
  std::vector<std::vector<std::string>> commands;
  for (const auto& file : context.files) commands.push_back(expandOnce(arguments, &file, context));
  return commands;
}

}  // namespace lw::platform
