// Windows and dialogs land here.
