#pragma once
// The native texts that several parts of the shell show. A text that only
// one part uses lives with that part.

#include "config/service_settings.hpp"
#include "shell/localized_text.hpp"

namespace corvella_shell {

// The product name is the same word in every language.
inline constexpr LocalizedText PRODUCT_NAME{{"Corvella", "Corvella", "Corvella"}};

inline constexpr LocalizedText OK_LABEL{{"好", "好", "OK"}};

inline constexpr LocalizedText CLOSE_LABEL{{"关闭", "關閉", "Close"}};

// The button that opens DOWNLOAD_PAGE_URL (config/service_settings.hpp) in
// the browser.
inline constexpr LocalizedText OPEN_DOWNLOAD_PAGE_LABEL{
    {"打开下载页", "開啟下載頁", "Open Download Page"}};

}  // namespace corvella_shell
