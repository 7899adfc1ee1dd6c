// The C interface against the settings list: every setting of
// TAMRO_SETTINGS has its C pair and every C pair a setting, and each pair
// sets the setting it is named for, and that one alone.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "c_api_settings.h"
#include "editor_settings.h"
#include "tamro/tamro.h"

namespace tamro::detail {
namespace {

std::set<std::string> settingNames() {
  std::set<std::string> names;
  forEachSetting([&](const char* name, auto) { names.insert(name); });
  return names;
}

// The settings whose values differ between `a` and `b`.
std::set<std::string> changed(const Settings& a, const Settings& b) {
  std::set<std::string> names;
  forEachSetting([&](const char* name, auto field) {
    if (!(a.*field == b.*field)) names.insert(name);
  });
  return names;
}

TEST(CApiSettings, EverySettingHasItsCPairAndEveryPairASetting) {
  std::set<std::string> inC;
  for (const CSetting& s : cSettings()) EXPECT_TRUE(inC.insert(s.name).second) << s.name << " is listed twice";
  std::set<std::string> settings = settingNames();
  for (const std::string& name : settings) EXPECT_TRUE(inC.count(name)) << name << " has no C pair";
  for (const std::string& name : inC) EXPECT_TRUE(settings.count(name)) << name << " is no setting";
}

TEST(CApiSettings, EachPairRoundTripsItsOwnSettingAlone) {
  for (const CSetting& s : cSettings()) {
    SCOPED_TRACE(s.name);
    tamro_editor* e = tamro_editor_new_handles(-1, -1);
    ASSERT_NE(e, nullptr);
    Settings before = settingsOf(e);
    EXPECT_TRUE(s.roundTrip(e)) << "tamro_set_" << s.call << " / tamro_get_" << s.call;
    EXPECT_EQ(changed(before, settingsOf(e)), std::set<std::string>{s.name});
    tamro_editor_free(e);
  }
}

}  // namespace
}  // namespace tamro::detail
