#pragma once
// The reader of ASCII DXF drawings: pairs of lines (a group code, then its
// value) read in blocks from the file, the sections HEADER, TABLES, BLOCKS
// and ENTITIES in this order, the layer table, the block definitions, and
// one reader per entity kind that gathers the entity's groups into an
// entity object (DxfEntities.h) for conversion.
#include "formats/dxf/DxfEntities.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A reading error with the line near which it happened (negative: none).
class DXF_read_exception {
public:
    DXF_read_exception(const QString& text, long long line) : text_(text), line_(line) {}
    QString Message() const;

private:
    QString text_;
    long long line_;
};

// The groups of one entity while it is read.
struct abstract_entity {
    QByteArray tagstr, namestr, promptstr, linetype, layer;
    long long layerLine = 0; // the line of the layer's name
    Point3D p[7];
    Point3D OCS_Z{0, 0, 1};
    double elev = 0, thickness = 0, rad_hgt = 0, fv1 = 0, fv2 = 0, fv3 = 0, angle1 = 0, angle2 = 0;
    double fv44 = 0, fv45 = 0; // an INSERT's column and row spacing
    int visible = 0, colour = 256, truecolour = 0, paperspace = 0, attflag = 0, lineweight = 0;
    int flag_70 = 0, flag_71 = 0, flag_72 = 0, flag_73 = 0, flag_74 = 0, flag_91 = 0, flag_92 = 0;
    bool flag_70read = false;
    bool flag_73read = false;
    bool has_p1 = false; // a group 10 was read

    void clear() { *this = abstract_entity(); }
};

class DXF_Reader {
public:
    // Opens the file; throws DXF_read_exception naming it when it cannot.
    explicit DXF_Reader(const QString& aName);
    ~DXF_Reader();
    DXF_Reader(const DXF_Reader&) = delete;
    DXF_Reader& operator=(const DXF_Reader&) = delete;

    // Reads every section into the open map. A reading error ends it,
    // false, its text in error_text(); the Abort answer of a conversion
    // throws TDxfAbort.
    bool read_file();
    const QString& error_text() const { return error_; }
    // Says the damaged places the reading went past (ImportDamaged).
    void tell_damage() const;
    // Receives the names of the sections, tables and entity kinds passed
    // over (none by default).
    void set_skipped_list(QStringList* s) { skipped = s; }
    int layer_num(const QByteArray& layername) const;

    std::vector<std::unique_ptr<DXF_Layer>> DXF_Layers;

private:
    enum class Stop { Code0, Repeat, End };

    bool read_text_line(std::string& out);
    int read_group_code();
    void push_back_group(int Code, const std::string& Value);
    bool next_group(int& Code);
    // The group's number. One written as a number that is not finite
    // ("nan", "inf", "1e999") gives 0 and marks the entity being read to be
    // passed over (passOver_); text that is no number at all is damage
    // (damaged_), and gives 0 too.
    double value_double();
    int value_integer();
    // A group code that is no code: the file is damaged from line
    // BadLine on. Reads on to the next line "0" followed by a line that may
    // be an entity's name, the group read next (true), or the end of the
    // file (false).
    bool resync(long long BadLine);
    // Damage met at lines First to Last. Inside an entity the entity is
    // passed over, and its lines said in its stead; AtLeast tells that the
    // groups were out of order, so that whole entities may have gone with
    // the damaged lines.
    void note_damage(long long First, long long Last, bool AtLeast);
    void mark_position();
    void goto_marked_position();
    bool move_to_section(const char* Name, int Order);
    // Every line of the file read, no group left to read again.
    bool at_file_end() const { return at_eof && ii >= num_in_buf && !backflag; }
    // The file ends before its EOF, in section_ (none: between sections):
    // told as an early end of the import (ImportEndedEarly).
    void ended_early();
    void skip(const QByteArray& what);
    bool value_is(const char* s) const { return fline == s; }

    bool read_header();
    bool read_tables();
    void read_layer_information();
    bool read_blocks();
    bool read_entities();

    Stop read_entity_data(abstract_entity& e, bool StopAtRepeat);
    int read_generic_entity(abstract_entity& e, bool StopAtRepeat = false);
    static bool skipped_entity(const abstract_entity& e);
    // One entity of the section or block; an entity marked to be passed
    // over comes back empty, counted as a line passed over.
    bool read_entity(const std::string& Name, const char* Terminator, int& LayerIndex,
                     std::unique_ptr<DXF_Entity>& Entity, bool& Terminated);
    bool read_entity_of_kind(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    // The entity begun at line Start was damaged: passed over, counted.
    void drop_damaged_entity(long long Start, std::unique_ptr<DXF_Entity>& Entity);
    // A layer's name as the import keeps it; control characters (damage)
    // are left out of it, and that they were is said with Line, the line
    // of the name.
    QString layer_name(const QByteArray& Raw, long long Line) const;
    // Marks the entity being read to be passed over when Text, one that
    // would become a map text, holds control characters. True when the
    // entity is to be passed over, for this or an earlier reason.
    bool pass_over_text(const QString& Text);
    // The attribute of groups a; nullptr when it is to be passed over.
    std::unique_ptr<Attrib_> read_attrib(const abstract_entity& a);
    bool read_simple_entity(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_insert(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_polyline(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_lwpolyline(bool NoWidth, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_mline(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_hatch(int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    bool read_wipeout(const std::string& Name, int& LayerIndex, std::unique_ptr<DXF_Entity>& Entity);
    void process_events();
    // Text of the file as it was written: UTF-8 from version R2007 on,
    // whatever its code page says, the Windows-1250 code page before.
    QString Decode(const QByteArray& b) const;
    // A name the import keeps (layer, block, line type): decoded, with its
    // "\U+XXXX" escapes turned into their letters.
    QString DecodeName(const QByteArray& b) const;

    QFile IO_chan;
    std::vector<char> pBuf;
    qint64 num_in_buf = 0;
    qint64 ii = 0;
    qint64 file_pos = 0;
    qint64 marked_pos = 0;
    long long marked_line = 0;
    long long Line_num = 0;
    int fCode = 0;
    std::string fline;
    bool backflag = false;
    bool at_eof = false;
    // The last line ended at a CR that ended the buffer: an LF next is
    // part of that line end.
    bool lf_after_cr_ = false;
    bool marked_lf_after_cr_ = false;
    QString error_;
    QStringList* skipped = nullptr;
    QHash<QByteArray, int> layerIndex_;
    QElapsedTimer events_;
    unsigned eventTick_ = 0;
    Stop lastStop_ = Stop::End; // how the last read_generic_entity ended
    bool utf8_ = false;         // $ACADVER AC1021 (R2007) or later
    // The section being read (nullptr between sections), and whether the
    // EOF that ends every whole drawing was met.
    const char* section_ = nullptr;
    bool seenEof_ = false;
    bool sawSection_ = false; // a section began: the file is a drawing
    // The entity being read holds a number that is not finite or a text
    // with control characters: it is passed over, not put into the map.
    bool passOver_ = false;
    // The entity being read (or the groups outside entities) met damage: a
    // group code or number that is none.
    bool damaged_ = false;
    bool damageAtLeast_ = false;
    bool inEntity_ = false;
    struct Damage {
        long long first, last;
        int objects;
        bool atLeast;
    };
    std::vector<Damage> damage_;
};

// The whole import of the DXF file into the open map, as one undo step.
// After the reading, when line types went unrecognised, asks whether to
// make a recode table for them; on Yes ShowLineTable receives their names
// (the program opens its recode editor with them). False when the file
// could not be opened or gave no object (told in one message naming the
// file, with the reading error that ended it, if any). The entities left
// out are said by kind and count after the reading ("pominięto: 1 TRACE,
// 2 HATCH"), in that one message when nothing was read.
bool ImportDxf(const QString& FileName,
               const std::function<void(const QStringList& Names)>& ShowLineTable = {});
