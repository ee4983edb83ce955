/*
 * Tells pages which system they run on, in two ways from one table of facts: a frozen object set
 * at document start, and commands that each return a single fact.
 */
#include "framework/plugins.hpp"

#include <QLocale>
#include <QSysInfo>

namespace nuvik::framework::plugins {
namespace {

nlohmann::json os_facts() {
  // The keys double as the command names, so renaming one changes what pages can call.
  return {{"platform", "linux"},
          {"family", "unix"},
          {"os_type", "linux"},
          {"arch", QSysInfo::currentCpuArchitecture().toStdString()},
          {"exe_extension", ""},
          {"version", QSysInfo::kernelVersion().toStdString()},
          {"locale", QLocale::system().bcp47Name().toStdString()}};
}

}  // namespace

Plugin os() {
  Plugin plugin;
  plugin.name = "os";
  plugin.document_start_script = [](const App&, const std::string&) {
    const nlohmann::json facts = os_facts();
    // dump adds the quotes and escapes, so each value is a valid script literal.
    return "window.__NUVIK_HOST__.os = Object.freeze({ platform: " + facts["platform"].dump() +
           ", family: " + facts["family"].dump() + ", osType: " + facts["os_type"].dump() +
           ", arch: " + facts["arch"].dump() + ", exeExtension: " + facts["exe_extension"].dump() +
           ", version: " + facts["version"].dump() + ", locale: " + facts["locale"].dump() + " });";
  };
  plugin.handle = [](PluginCall& call) {
    const nlohmann::json facts = os_facts();
    // The table is const, where reading a missing key is undefined, so contains must come first.
    if (!facts.contains(call.command)) return false;
    call.resolver.resolve(facts[call.command]);
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
