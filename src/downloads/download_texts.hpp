#pragma once
// The texts of the download notices. Their only button shared with other
// notices, OK_LABEL, is in ui_text/shared_labels.hpp.

#include "ui_text/localized_text.hpp"

namespace corvella_shell::downloads {

inline constexpr ui_text::LocalizedText DOWNLOAD_COMPLETE_TITLE{
    {"下载完成", "下載完成", "Download Complete"}};

// {path}: where the file was saved. The Chinese colons are full-width.
inline constexpr ui_text::LocalizedText SAVED_TO_TEXT{
    {"已保存到：\n{path}", "已儲存到：\n{path}", "Saved to:\n{path}"}};

inline constexpr ui_text::LocalizedText OPEN_FILE_LABEL{{"打开文件", "開啟檔案", "Open File"}};

inline constexpr ui_text::LocalizedText SHOW_IN_FOLDER_LABEL{
    {"在文件夹中显示", "在資料夾中顯示", "Show in Folder"}};

inline constexpr ui_text::LocalizedText DOWNLOAD_FAILED_TITLE{
    {"下载失败", "下載失敗", "Download Failed"}};

inline constexpr ui_text::LocalizedText DOWNLOAD_FAILED_TEXT{
    {"文件没有下载下来，请重试。", "檔案未能下載，請重試。",
     "The file could not be downloaded. Please try again."}};

}  // namespace corvella_shell::downloads
