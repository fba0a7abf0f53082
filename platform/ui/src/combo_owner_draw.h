// The owner-drawn combo box's Qt side (private): the item delegate that
// asks the control for each item's height and picture.
#pragma once

class CComboBox;
class QComboBox;

namespace qm::platform::ui::detail {

// The role holding an owner-drawn item's height.
inline constexpr int kItemHeightRole = 0x0100 + 1;  // Qt::UserRole + 1

void InstallOwnerDrawDelegate(CComboBox* control, QComboBox* combo);

}  // namespace qm::platform::ui::detail
