// Roles a grid's model gives beyond Qt's own, read by the shared cell painting (ui/text_measures.h).
// Free of widgets, so the models of the core use them too.
#pragma once

#include <Qt>

namespace cabdesk {

// A cell whose row keeps its own look while selected (a call greyed because another desk has it)
// gives the selection's background and text colours under these roles.
inline constexpr int kSelectedBackgroundRole = Qt::UserRole + 0x40;
inline constexpr int kSelectedForegroundRole = Qt::UserRole + 0x41;

}  // namespace cabdesk
