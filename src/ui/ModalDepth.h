#pragma once
// How many dialogs ShowModal (ui/ModalDialog.h) is showing now, also those
// a test runner plays: the macro service waits while one is open.
int ModalDialogDepth();
