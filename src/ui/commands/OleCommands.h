#pragma once
// The main window's part of the embedded documents: the size question of
// the insert commands and of the reverse-line command, and the placing of
// a document whose size is known.
class TOleContainer;

// "Wstawianie dokumentu": the width and height in metres ("%0.2f"), changed
// by the user. False on Cancel, and on a value that is not a number (the
// conversion message is shown); both stay as they were then.
bool AskDocumentSize(double& Wys, double& Szer);

// The document being placed and its size (the insert commands set it
// before they arm the rectangle placement).
void SetPendingOleDocument(TOleContainer* Container, double Wys, double Szer);
// The placement callback: the pending document at the clicked corner on
// the active layer, drawn and added to the map (one undo step), then the
// pointer tool again.
void PlaceOleDocument(double X1, double Y1, double X2, double Y2);
