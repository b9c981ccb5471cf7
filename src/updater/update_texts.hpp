/*
 * Holds fixed dialog texts in the order simplified Chinese, traditional Chinese, English.
 * Placeholders in braces are filled by fill_template with a version or an error text. Adjacent
 * string literals are joined by the compiler, so where a text is split across lines changes
 * nothing.
 */
#pragma once
// The texts of the update checks' dialogs.

#include "ui_text/localized_text.hpp"

namespace corvella_shell::updater {

// The title of every dialog of the update checks.
inline constexpr ui_text::LocalizedText UPDATE_TITLE{{"软件更新", "軟件更新", "Software Update"}};

// {version} is the version that was just installed or is still pending.
inline constexpr ui_text::LocalizedText RESTART_PROMPT{
    {"新版本 {version} "
     "已经下载好，重启后生效。\n\n重启前请先保存正在填写的内容。选「稍后」的话"
     "，"
     "下次打开就是新版本。",
     "新版本 {version} "
     "已經下載好，重新啟動後生效。\n\n重新啟動前請先儲存正在填寫的內容。選「稍"
     "後」"
     "的話，下次開啟就是新版本。",
     "Version {version} has been downloaded and will take effect after a "
     "restart.\n\nPlease save "
     "anything you are editing first. If you choose Later, the new version "
     "starts next time you "
     "open the app."}};

// Button order counts: prompt_restart passes this label first and treats answer 0 as restart.
inline constexpr ui_text::LocalizedText RESTART_NOW_LABEL{
    {"立即重启", "立即重新啟動", "Restart Now"}};

inline constexpr ui_text::LocalizedText LATER_LABEL{{"稍后", "稍後", "Later"}};

// Shown to a manual check that finds another check still busy.
inline constexpr ui_text::LocalizedText UPDATE_DOWNLOADING{
    {"正在下载新版本，下载好后会提示你重启。", "正在下載新版本，下載好後會提示你重新啟動。",
     "A new version is downloading. You will be asked to restart when it is "
     "ready."}};

// {version} is the running package version.
inline constexpr ui_text::LocalizedText UPDATE_LATEST{
    {"已经是最新版本（{version}）。", "已經是最新版本（{version}）。",
     "You are on the latest version ({version})."}};

// {error} takes the facility's full error text, which may span several lines.
inline constexpr ui_text::LocalizedText UPDATE_CHECK_FAILED{
    {"检查更新失败，请稍后再试。\n\n{error}", "檢查更新失敗，請稍後再試。\n\n{error}",
     "Could not check for updates. Please try again later.\n\n{error}"}};

// {version} comes from the read-only folder error. Manual checks show this every time; automatic
// ones show it once per run.
inline constexpr ui_text::LocalizedText UPDATE_FOLDER_READONLY{
    {"新版本 {version} "
     "已经发布，但这个程序所在的文件夹不能写入，没法自动更新。\n\n请把「Corvell"
     "a」"
     "放到桌面、「下载」等自己的文件夹里，或者到下载页下载新版本。",
     "新版本 {version} "
     "已經發佈，但這個程式所在的資料夾無法寫入，未能自動更新。\n\n請把「Corvell"
     "a」"
     "放到桌面、「下載」等自己的資料夾，或到下載頁下載新版本。",
     "Version {version} is available, but the folder this app is in can't be "
     "written to, so it "
     "can't update itself.\n\nMove the app to your Desktop or Downloads "
     "folder, or download the "
     "new version from the download page."}};

}  // namespace corvella_shell::updater
