// Fuzz target: the readers of the client's small outside inputs (the account
// host's reply to the stand-in kit, the reminders' state file, a script of
// taps and marks) must refuse any bad input without crashing, and what they
// accept must keep their limits. The first byte picks the reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/ScriptFile.h"
#include "platform/kit/StandInChannelKit.h"
#include "platform/notifications/LocalNotifications.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

FuzzSeed seed(char reader, std::string_view text) {
    FuzzSeed bytes{static_cast<std::uint8_t>(reader)};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

}  // namespace

std::vector<FuzzSeed> fuzzSeeds() {
    return {
        seed(0, R"({"ok": true, "nick": "大仙", "uid": "123456", "token": "0123456789abcdef"})"),
        seed(0, R"({"ok": false, "error": "refused"})"),
        seed(1, R"({"badge": 1, "scheduled": [{"fireDate": 1797422400, "timeZone": "Asia/Shanghai",)"
                R"( "alertBody": "x", "soundName": "default", "badge": 1, "repeat": "day",)"
                R"( "userInfo": {"Key": "noonfish"}}]})"),
        seed(2, "wait 1.5\ntap 160 240\ndrag 20 400 300 400 1\ntext \"a\\n\"\nmark login\nquit\n"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            if (const auto member = platform::parseAccountReply(text)) {
                if (member->userName.size() > platform::kMaxAccountValue ||
                    member->memberId.size() > platform::kMaxAccountValue ||
                    member->token.size() > platform::kMaxAccountValue) {
                    std::abort();
                }
            }
            break;
        case 1: {
            const platform::NotificationState state = platform::parseNotificationState(text);
            if (state.scheduled.size() > platform::kMaxScheduledNotifications) std::abort();
            // What was read writes back and reads the same.
            if (platform::parseNotificationState(platform::formatNotificationState(state)).scheduled.size() !=
                state.scheduled.size()) {
                std::abort();
            }
            break;
        }
        default:
            platform::parseScript(text);
            break;
    }
    return 0;
}
