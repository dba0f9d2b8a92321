// Texts of the shared window behaviour.
#pragma once

#include <QString>

namespace cabdesk::ui_words {

// Esc in a window holding typed input that was not saved.
inline const QString kAskDiscardInput =
    QString::fromUtf8("اطلاعات وارد شده ذخيره نشده است. آيا بدون ذخيره از اين پنجره خارج مي شويد؟");

}  // namespace cabdesk::ui_words
