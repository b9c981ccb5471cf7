#pragma once
// The native labels that several parts of the program show. A text that
// only one part uses lives with that part (downloads/download_texts.hpp,
// updater/update_texts.hpp, ...).

#include "ui_text/localized_text.hpp"

namespace corvella_shell::ui_text {

// The product name is the same word in every language.
inline constexpr LocalizedText PRODUCT_NAME{{"Corvella", "Corvella", "Corvella"}};

inline constexpr LocalizedText OK_LABEL{{"好", "好", "OK"}};

inline constexpr LocalizedText CLOSE_LABEL{{"关闭", "關閉", "Close"}};

// The button that opens DOWNLOAD_PAGE_URL (config/service_settings.hpp) in
// the browser.
inline constexpr LocalizedText OPEN_DOWNLOAD_PAGE_LABEL{
    {"打开下载页", "開啟下載頁", "Open Download Page"}};

}  // namespace corvella_shell::ui_text
