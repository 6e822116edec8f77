/*
 * Implements the zero-amount question shared by every window and forwards the default host's
 * add-category command to the category dialog.
 */
#include "ui/dialogs/dialog_host.h"

#include "app/user_prompt.h"
#include "ui/dialogs/category_dialog.h"

bool ConfirmZeroAmount(double aValue, const QString& aLabel, const QString& aTitle) {
    // Exact comparison: any nonzero value, however small, skips the question.
    if (aValue != 0)
        return true;
    return ShowMessageBox(aLabel, mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2, aTitle) == idbutton::YES;
}

int TDefaultDialogHost::AddCategory(int aType) {
    return TfmCategory::AddCategories(FDm, aType, FParent);
}
