// The same key, as a POSIX terminal sends it and as the Windows console
// reports it, gives the same codes to the waits.
#include "terminal/bytes/byte_decoder.h"
#include "terminal/records/record_decoder.h"

#include "named_cases.h"
#include "terminal/records/console_records.h"
#include "terminal/waits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace console_records;
using terminal::Key;
using tests::PrintTo;

// Feeds the bytes as if they came with no pause and reports no time out, so a sequence that needs
// the delay to end it, such as a lone Esc, would give no key here. Events without a key are
// dropped.
std::vector<Key> keysFromBytes(const std::string &bytes) {
  terminal::bytes::ByteDecoder decoder;
  std::vector<Key> keys;
  for (const char byte : bytes) {
    if (const auto event = decoder.feed(static_cast<unsigned char>(byte)); event && event->key) {
      keys.push_back(*event->key);
    }
  }
  return keys;
}

// The decoder lives for this one record, so nothing it remembers can reach the next.
std::optional<Key> keyFromRecord(const ConsoleRecord &record) {
  return terminal::records::RecordDecoder().feed(record);
}

struct SameKey {
  const char *name;
  std::string bytes;
  ConsoleRecord record;
};

class BothPlatforms : public testing::TestWithParam<SameKey> {};

TEST_P(BothPlatforms, GiveTheSameCodes) {
  const std::optional<Key> fromRecord = keyFromRecord(GetParam().record);
  const std::vector<Key> fromBytes = keysFromBytes(GetParam().bytes);
  ASSERT_TRUE(fromRecord);
  ASSERT_EQ(fromBytes.size(), 1U);
  // The codes are compared, not the keys, because the two decoders may describe one press
  // differently: ESC [ Z decodes to back-tab without Shift, while a console record of Shift+Tab
  // carries the Shift.
  EXPECT_EQ(waitsFor(fromBytes), waitsFor({*fromRecord}));
}

const SameKey sameKeys[] = {
    {"letter", "q", letter('q')},
    {"ctrl_c", "\x03", press(vkC, u'\x03', control::leftCtrl)},
    {"accented_letter", "\xC3\xA9", press(0xDE, u'\u00e9')},
    {"up", "\x1b[A", press(vk::up, 0)},
    {"ctrl_left", "\x1b[1;5D", press(vk::left, 0, control::leftCtrl)},
    {"alt_page_down", "\x1b[6;3~", press(vk::pageDown, 0, control::leftAlt)},
    {"shift_delete", "\x1b[3;2~", press(vk::del, 0, control::shift)},
    {"home", "\x1b[H", press(vk::home, 0)},
    {"insert", "\x1b[2~", press(vk::insert, 0)},
    {"keypad_5", "\x1b[E", press(vk::clear)},
    {"f1", "\x1bOP", press(vk::function(1))},
    {"shift_f5", "\x1b[15;2~", press(0x74, 0, control::shift)},
    {"ctrl_f11", "\x1b[23;5~", press(0x7A, 0, control::rightCtrl)},
    {"alt_f12", "\x1b[24;3~", press(vk::function(12), 0, control::leftAlt)},
    {"shift_tab", "\x1b[Z", press(vk::tab, u'\t', control::shift)},
    // With Ctrl the console types no character for Tab.
    {"ctrl_shift_tab", "\x1b[9;6u", press(vk::tab, 0, control::shift | control::leftCtrl)},
    {"alt_shift_tab", "\x1b[27;4;9~", press(vk::tab, u'\t', control::shift | control::leftAlt)},
    {"alt_x", "\x1bx", press('X', u'x', control::leftAlt)},
    // The consoles of other systems.
    {"sun_f1", "\x1b[224z", press(vk::function(1))},
    {"xterm_sun_f12", "\x1b[193z", press(vk::function(12))},
    {"sun_ctrl_up", "\x1b[215;5z", press(vk::up, 0, control::leftCtrl)},
    {"sun_delete", "\x1b[3z", press(vk::del)},
    {"aix_f11", "\x1b[011q", press(vk::function(11))},
    {"aix_page_up", "\x1b[150q", press(vk::pageUp)},
    {"hurd_insert", "\x1b[@", press(vk::insert)},
};

// A record as Windows Terminal's win32-input-mode writes it to a POSIX
// program: ESC [ Vk ; Sc ; Uc ; Kd ; Cs ; Rc _ (the scan code left out).
std::string asWin32InputMode(const ConsoleRecord &record) {
  // The last field is a repeat count of 1. The row shift_f5, with virtual key 0x74, no character
  // and Shift held (16), becomes ESC [ 116;0;0;1;16;1 _ for the press.
  return "\x1b[" + std::to_string(record.virtualKey) + ";0;" +
         std::to_string(static_cast<int>(record.character)) + ";" + (record.keyDown ? "1" : "0") + ";" +
         std::to_string(record.controlKeys) + ";1_";
}

TEST_P(BothPlatforms, GiveTheSameCodesAsWin32InputMode) {
  const ConsoleRecord &record = GetParam().record;
  // The release follows the press through the same decoder, as a terminal would send them. It must
  // add no key, which the size of 1 below checks.
  const std::vector<Key> fromText =
      keysFromBytes(asWin32InputMode(record) + asWin32InputMode(release(record)));
  ASSERT_EQ(fromText.size(), 1U);
  // The record itself is decoded directly for the expected codes, so this compares the two ways
  // into the record rules and not two copies of a table. GiveTheSameCodes is what asserts that the
  // record makes a key at all.
  EXPECT_EQ(waitsFor(fromText), waitsFor({*keyFromRecord(record)}));
}

INSTANTIATE_TEST_SUITE_P(Keys, BothPlatforms, testing::ValuesIn(sameKeys), CaseName());

} // namespace
