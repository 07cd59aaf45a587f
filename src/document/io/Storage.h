#pragma once
// The map file (.tvd): a line-oriented text file of sections in a fixed
// order ([VERSION], [PARAMETERS], [LAYERS], [BLOCKS], [SYMBOLS], [LINES],
// [OBJECTS]), read and written here. The object records belong to the
// classes (their Serialize); this module frames them.
//
// A map is read into lists of its own (T_Map_Document) and becomes the
// open map only when the whole file has been read: a file that fails leaves
// the open map, its name and its modified flag as they were. A save goes to
// a new file beside the old one that replaces it only once it is complete.
#include <QString>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QIODevice;
class TTextFile;
class T_Node;
class T_Layer;
class T_Object_List;
class T_Layer_List;
class T_Block_List;
class T_Symbol_Type_List;
class T_Line_Type_List;

// The format version every save writes; the old-format copy writes 30.
constexpr int MapFileVersion = 50;

// The point-table folder that came with the open map. The header names the
// main window's point table when one is connected (the PointTableDir hook);
// without it (tools, tests) the folder read is written back.
extern QString MapPointTableDir;

// The [PARAMETERS] section as read, applied to the program only once the
// whole map has been read (ApplyMapHeader).
struct T_Map_Header {
    int Version = 30;
    int Scale = 500;
    double minxv = 0, minyv = 0, maxxv = 0, maxyv = 0;
    // Version 40 on: the view window (set only when max X > min X) and the
    // point-table folder.
    bool HasWindow = false;
    double WindowMinX = 0, WindowMinY = 0, WindowMaxX = 0, WindowMaxY = 0;
    bool HasPointTableDir = false;
    QString PointTableDir;
    // Version 45 on: the coordinate system, when its line is a number.
    bool HasCoordinateSystem = false;
    int CoordinateSystem = 0;
};

// How a map that lost object records tells it: only records of types no
// class reads (or a file too old to frame its records); records broken by
// damage; damage that zeroed part of the file, hiding how many it held.
enum class T_Map_Loss { Unread, Damaged, Zeroed };

// What the reading of object records lost, record by record.
struct T_Read_Loss {
    // Records counted lost: never fewer than were, but for those a zeroed
    // part of the file hid.
    long long Records = 0;
    // Something else than a whole record of a type no class reads.
    bool Damaged = false;
    // NUL bytes met while reading a record, one entry per record.
    std::vector<qint64> ZeroedRuns;
    // Bytes of the smallest common part of a record (from its line "`"
    // to its end) among those read whole; 0 while there is none.
    qint64 SmallestTrailer = 0;
    // The file ended inside a record (the line it ends in): the record and
    // whatever was written after it are lost, and that cannot be counted.
    // Records holds the losses before it.
    bool Cut = false;
    long long CutLine = 0;

    // Records, with the most that the zeroed parts can have held: records
    // whose common part is as small as the smallest one read whole, with
    // the fewest bytes of their own any record has.
    long long Told() const;
    T_Map_Loss Kind() const;
};

// What the layer, block, symbol and line-type sections lost to zeroed
// parts of the file: at most these many entries of each.
struct T_Header_Loss {
    long long Layers = 0, Blocks = 0, Symbols = 0, LineTypes = 0;
    bool Any() const { return Layers + Blocks + Symbols + LineTypes > 0; }
};

// Everything a reading of a map file lost, as the box after it says it.
struct T_Map_Damage {
    // The map file; empty for one read from elsewhere (the clipboard).
    QString FileName;
    // Object records lost (T_Read_Loss::Told) and how.
    long long UnreadObjects = 0;
    T_Map_Loss Loss = T_Map_Loss::Unread;
    // The file ends inside a record, in line CutLine; ObjectsRead were read.
    bool Cut = false;
    long long CutLine = 0;
    long long ObjectsRead = 0;
    // The file's last line (UnendedLine) has no line end: the file may
    // have been cut there, after ObjectsRead objects.
    bool Unended = false;
    long long UnendedLine = 0;
    T_Header_Loss Header;
    // Control characters passed over in the texts.
    long long Controls = 0;

    bool Any() const { return UnreadObjects > 0 || Cut || Unended || Header.Any() || Controls > 0; }
};

// The box's text: "Mapa jest uszkodzona: " and what was lost, each in the
// form its count takes, then the file (when there is one); or, when only
// records no class reads were passed over, "Nie udało się odczytać N
// obiektów mapy."; empty when nothing was lost.
QString MapDamageMessage(const T_Map_Damage& Damage);
// "Plik: NAME, linia N." (without a name: "Linia N."), said after the
// message of a section that failed.
QString MapFilePlace(const QString& FileName, long long Line);

// A whole map held in lists of its own.
class T_Map_Document {
public:
    T_Map_Document();
    ~T_Map_Document();
    T_Map_Document(const T_Map_Document&) = delete;
    T_Map_Document& operator=(const T_Map_Document&) = delete;

    T_Map_Header Header;
    // Object records that could not be read and were skipped (never fewer
    // than were lost: T_Read_Loss::Told) and how the file told it.
    long long UnreadObjects = 0;
    T_Map_Loss Loss = T_Map_Loss::Unread;
    // Everything else the reading lost (UnreadObjects and Loss copied in),
    // and the file's name.
    T_Map_Damage Damage;
    std::unique_ptr<T_Object_List> Objects;
    std::unique_ptr<T_Layer_List> Layers;
    std::unique_ptr<T_Block_List> Blocks;
    std::unique_ptr<T_Symbol_Type_List> SymbolTypes;
    std::unique_ptr<T_Line_Type_List> LineTypes;
};

// Sections 1 and 2. Writing uses MapWriteVersion and the open map's
// viewport; reading sets MapReadVersion and fills Header.
bool WriteMapHeader(TTextFile& F);
bool ReadMapHeader(TTextFile& F, T_Map_Header& Header);
// The scale, extent, window, point-table folder and coordinate system of a
// header read from a file become the program's.
void ApplyMapHeader(const T_Map_Header& Header);
// Writing: WriteMapHeader. Reading: ReadMapHeader and ApplyMapHeader.
bool SerializeMapHeader(TTextFile& F, bool Write);

// The lines of a map file that begin a section of its header or an entry
// of one, in their file order, and the line "~" that ends an object record
// (the objects have begun); Other for every other line.
enum class T_Header_Line { Other, Layers, Layer, Blocks, Block, Symbols, Symbol, Lines, Line, Objects, RecordEnd };
T_Header_Line HeaderLineKind(std::string_view Line);
T_Header_Line HeaderLineKind(const QString& Line);
// Where a catalogue reader goes with Line, just read where the next entry
// of its section (Entry) or the section's end (the tag End) may stand:
// to that entry; out of the section; or past the line. In a file whose
// reading met a zeroed part (which may have taken the section's end with
// it) every line of a later section or entry ends the section too, and is
// left unread for the reading to go on there, as it is at the section's
// own end then. A line "~" is no end in the blocks, whose entities end so.
enum class T_Header_Step { Entry, Out, Past };
T_Header_Step HeaderReaderStep(TTextFile& F, std::string_view Line, T_Header_Line Entry, T_Header_Line End);

// Some selected object of MapObjects lies on the layer.
bool LayerHasSelection(const T_Layer& Layer);
// Section 3. Mode 0 reads into MapLayers and returns in LastLine the line
// that ended the section ("[BLOCKS]", "[SYMBOLS]", ...); mode 1 writes all
// layers, mode 2 those holding a selected object.
bool SerializeLayers(TTextFile& F, int Mode, QString& LastLine);
// The "[Layer]" records from Line (the current line) on; Line is then the
// line that ended them. In a file whose reading met a zeroed part, a line
// of a later section or entry ends them and is left unread.
bool ReadLayerEntries(TTextFile& F, QString& Line);

// One object record: the new object, or nullptr for a record that cannot be
// read or whose type no class reads. From version 40 on the reader goes on
// after the record's closing "~" line whatever happened; a skip inside the
// record stops at that line, so a count larger than the record holds
// loses that record alone.
T_Node* ReadMapObject(TTextFile& F);
// The same; Loss counts the records that stood there and were lost (a
// blank line, or in files before version 40 a line that is no type code,
// is no record): the record itself when it fails, the record ends its
// reading met and the record starts it passed over, and what a zeroed part
// of the file may have held. A record that reads but whose end is missing
// (a file cut inside it) or that holds NUL bytes is lost too.
T_Node* ReadMapObject(TTextFile& F, T_Read_Loss& Loss);
// "Nie udało się odczytać N obiektów mapy." and, for a damaged file,
// "Mapa jest uszkodzona: ...", the noun in the form the count takes.
QString UnreadObjectsMessage(long long Count, T_Map_Loss Loss = T_Map_Loss::Unread);
// The box that tells what the reading of Doc lost (MapDamageMessage);
// nothing when it lost nothing.
void ReportUnreadObjects(const T_Map_Document& Doc);
// A record read that has no place in a map: a line without vertices, a text
// without a character. Whole maps and inserted ones drop them alike.
bool DroppedAfterRead(const T_Node* node);

// Reads the map file into Doc. The program's catalogue globals point at
// Doc's lists while the file is read and at their own ones again after;
// nothing of the open map changes. The error box of the failing section is
// shown, with the file and the line where the reading stopped; false then,
// with MapReadVersion as it was.
bool ReadMapFile(const QString& FileName, T_Map_Document& Doc);
// ReadMapFile on an open device.
bool ReadMapStream(QIODevice& Device, T_Map_Document& Doc);
// Makes Doc the open map: objects on layers the map does not have go to
// layer 0, what DroppedAfterRead names is dropped, the lists become the
// globals (Doc takes the old ones, to be freed with it), the undo list is
// cleared and the header is applied. MapFileName and MapModified stay for
// the caller.
void InstallMapDocument(T_Map_Document& Doc);
// ReadMapFile and, when it succeeds, the box of the records that could not
// be read (ReportUnreadObjects) and InstallMapDocument. The temporaries
// that killed saves of this file left beside it are removed.
bool LoadMapFile(const QString& FileName);

// Writes the whole map in the given version over FileName, keeping the
// previous file as FileName.BAK. False (after the error box) when anything
// fails; the old file and its backup are then as they were. MapModified is
// left to the caller.
bool SaveMapFile(const QString& FileName, int Version);
// Writes the objects lying in or crossing the rectangle, with all layers,
// blocks and catalogues, to a new file without backups.
bool SaveMapWindow(const QString& FileName, int Version, double minx, double miny, double maxx, double maxy);
// Writes every section of the open map (objects in the given mode) to F.
bool WriteMapSections(TTextFile& F, int LayerMode, int BlockMode, int ObjectMode);
// Writes the whole open map to Device and flushes it; false when anything
// failed, an exception from the writing included.
bool WriteWholeMap(QIODevice* Device);

// The steps of a save that a test can make fail as the system would (a
// folder where no file can be created, a full disk, a refused rename).
enum class T_Save_Step { CreateFile, WriteData, ReplaceFile };
extern std::function<bool(T_Save_Step Step)> SaveFaultForTests;

// What the reading and writing of map files, whole or inserted, tell the
// user when a section fails.
inline constexpr const char* MapHeaderError = "Błąd podczas odczytu parametrów ! (czy to jest plik tvd?)";
inline constexpr const char* MapLayersError = "Błąd podczas odczytu warstw !";
inline constexpr const char* MapObjectsError = "Błąd podczas odczytu obiektów !";
inline constexpr const char* MapSymbolsError = "Błąd podczas odczytu typów symboli !";
inline constexpr const char* MapLinesError = "Błąd podczas odczytu typów linii !";
inline constexpr const char* MapWriteError = "Błąd podczas zapisu danych do pliku !";
