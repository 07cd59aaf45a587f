#pragma once
// The starts of a K-1 hint record: the symbol, line or text a code stands
// for, begun with the layer, colour, line width and text height its hint
// record gives for the map scale. The K-1 browser and the custom tool bar's
// code buttons start through here, and what a start adds before its tool
// places anything belongs to that first object.
#include "platform/Color.h"

#include <QString>

class ParadoxTable;

// The fields of one hint record the starts need.
struct TK1Record {
    int ID = 0;
    QString KODN, KODL, Opis, Grupa, Tekst, Kolor;
    QString Warstwa_S, Warstwa_L, Warstwa_T;
    int KodLinii = 0;
    int Gr500 = 0, Gr1000 = 0, Gr2000 = 0, Gr5000 = 0;
    int Wys500 = 0, Wys1000 = 0, Wys2000 = 0, Wys5000 = 0;
    int Styl = 0;
};

// Reads a hint record out of any table with the hint fields.
TK1Record ReadK1Record(const ParadoxTable& Table, int Record);
// The hint record of an ID in the family's table; false when none.
bool FindK1RecordByID(int Family, int ID, TK1Record& R);
// The family's hint table file ("k1.db" or "prm.db" in the symbol folder).
QString K1TablePath(int Family);

// What the start buttons do, for the current map scale.
void StartSymbolByCode(const QString& Code1, const QString& Code2, const QString& Layer);
void StartTextByCode(const QString& Text, const QString& Layer, int H500, int H1000, int H2000, int H5000,
                     int Style);
void StartLineByCode(int LineCode, const QString& NumericCode, int W500, int W1000, int W2000, int W5000,
                     const QString& Layer);
// The start's additions (its layer, catalogue entries) are settled: kept
// with the undo step of the first object its tool placed, or taken back
// when it placed none. CodeStartToolChanged settles when Mode is no mode of
// the started tool.
void SettleCodeStart();
void CodeStartToolChanged(unsigned char Mode);
// Colour step then the start of the record's symbol ('s'), line ('l') or
// text ('t'); false when the colour does not read (nothing started).
bool StartK1Record(const TK1Record& R, char Kind);
// "R G B" (blanks or commas between) as a colour; false unless it is three
// whole numbers.
bool ParseK1Colour(const QString& Text, TColor& Color);
// The value of the column for the map scale (1:1000, 1:2000, 1:5000; every
// other scale takes the 1:500 one).
int ValueForScale(int Scale, int V500, int V1000, int V2000, int V5000);

// The code of the symbol the K-1 browser started last, which a free point
// snapped without a code of its own takes; the browser sets it and clears
// it when it closes ("" when there is none).
QString K1BrowserSymbolCode();
void SetK1BrowserSymbolCode(const QString& Code);
