#pragma once
// The gift desk's fixed texts: the answers to gifts, seals, clearing, exchanges and horns,
// the refusals made before anything leaves, and the questions and prompts of the dialogs.
// The tables answer null for a result that shows no line.

#include <cstdint>
#include <string>
#include <string_view>

namespace session::gift_text {

inline constexpr const char* kTooFast = "你送礼的速度太快了,请休息一会";
inline constexpr const char* kNoExchangeRight = "您没有兑换积分的权限！";
inline constexpr const char* kAutoWatchAfterGift = "送礼金额已经超过自动打开对方确认私麦所需的金额";
inline constexpr const char* kHornTooPoor = "您的实际余额不足！";
inline constexpr const char* kClearSealQuestion = "清除印章需要花费10000金币,是否清除？";
inline constexpr const char* kClearSealCaption = "清除印章";
inline constexpr const char* kExchangeCaption = "兑换积分";
inline constexpr const char* kDedicationCaption = "赠言";
inline constexpr const char* kDedicationGiveCaption = "送礼";
inline constexpr const char* kReceiverPrompt = "请输入赠送用户的ID：";
inline constexpr const char* kWordsPrompt = "请输入赠言（限制20字）：";
inline constexpr const char* kBatchNote = "提示：建议批量送礼\r\n人数不要超过100个，\r\n避免出现网络超时！";
inline constexpr const char* kMysteryGiver = "神秘人";

// 20021: result above 0, except 7 (which opens the receiver's private mic instead).
// Result 6 carries the count that was actually sent.
std::string sendGiftAnswer(std::int32_t result, std::int32_t sentCount);
// 20019, 20219 and 20031 refusals (result not 0).
const char* addSealRefusal(std::int32_t result);
const char* clearSealRefusal(std::int32_t result);
const char* exchangeRefusal(std::int32_t result);
// 20031 accepted.
std::string exchanged(std::int32_t points, std::int32_t coins);

// "是否为本房间所有%s绽放一%s%s？": "管理员" for the managers' fireworks (kind 4), else "用户";
// the unit and the gift name trimmed.
std::string fireworksQuestion(std::int8_t giftKind, std::string_view unitName,
                              std::string_view giftName);
// "%d(%s) 在游戏 %s 中幸运赢得<font color="#FF0000">%d金币</font>，恭喜恭喜！(%s)" with the
// texts escaped; `time` "H:mm:ss".
std::string gameWinHtml(std::uint32_t userId, std::string_view nick, std::string_view game,
                        std::int32_t coins, std::string_view time);

// The first `maxChars` characters of UTF-8 text (a broken sequence ends it).
std::string cutChars(std::string_view text, std::size_t maxChars);

}  // namespace session::gift_text
