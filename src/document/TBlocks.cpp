#include "document/TBlocks.h"

#include "document/Globals.h"
#include "document/Storage.h"
#include "document/TextFile.h"
#include "document/Tnode.h"
#include "document/Tobjlist.h"

#include <QBuffer>
#include <QSet>
#include <climits>
#include <algorithm>

bool RelinkBlocks = false;

T_Block::T_Block(const QString& Name0, double xs0, double ys0, std::vector<T_Node*> List0)
    : Name(Name0)
    , xs(xs0)
    , ys(ys0)
    , Entities(std::move(List0))
{
}

T_Block::~T_Block()
{
    while (!Entities.empty()) {
        delete Entities.back();
        Entities.pop_back();
    }
}

bool T_Block::Serialize(TTextFile& F, int Mode)
{
    if (Mode != 0) {
        // The entities go to memory first: only the records that were
        // really written may be counted.
        QByteArray records;
        QBuffer buffer(&records);
        buffer.open(QIODevice::WriteOnly);
        int written = 0;
        {
            TTextFile sub(&buffer, 1 << 16);
            for (T_Node* node : Entities) {
                const qint64 before = sub.BytesWritten();
                if (!node->Serialize(sub, true))
                    return false;
                if (sub.BytesWritten() > before)
                    ++written;
            }
            if (!sub.Flush())
                return false;
        }
        F.WriteBytesLine("[Block]");
        F.WriteTextLine(Name);
        F.WriteTextLine(Description);
        F.WriteRealLine(xs);
        F.WriteRealLine(ys);
        F.WriteInt(BlockType);
        F.WriteInt(written);
        F.WriteRaw(std::string_view(records.constData(), std::size_t(records.size())));
        return !F.Failed();
    }

    F.ReadText(Name);
    F.ReadText(Description);
    double x = 0, y = 0;
    long long type = 0, count = 0;
    if (!F.ReadRealLine(x) || !F.ReadRealLine(y) || !F.ReadIntLine(type) || !F.ReadIntLine(count))
        return false;
    if (type < INT_MIN || type > INT_MAX)
        return false;
    xs = x;
    ys = y;
    BlockType = int(type);
    for (long long i = 0; i < count; ++i) {
        T_Node* node = ReadMapObject(F);
        if (!node)
            return false;
        Entities.push_back(node);
    }
    return true;
}

T_Block_List::~T_Block_List()
{
    RemoveList();
}

T_Block* T_Block_List::GetItems(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return List[std::size_t(Index)];
}

int T_Block_List::Add(T_Block* Item)
{
    if (!Item || GetBlock(Item->Name))
        return -1;
    List.push_back(Item);
    MapModified = true;
    return Count() - 1;
}

int T_Block_List::Remove(T_Block* Item)
{
    const auto it = std::find(List.begin(), List.end(), Item);
    if (it == List.end())
        return -1;
    const int index = int(it - List.begin());
    List.erase(it);
    MapModified = true;
    return index;
}

void T_Block_List::RemoveList()
{
    while (!List.empty()) {
        delete List.back();
        List.pop_back();
    }
    RelinkBlocks = true;
}

T_Block* T_Block_List::GetBlock(const QString& Name)
{
    const QString upper = Name.toUpper();
    for (T_Block* b : List) {
        if (b->Name.toUpper() == upper) {
            b->flag = true;
            return b;
        }
    }
    return nullptr;
}

bool T_Block_List::Serialize(TTextFile& F, int Mode)
{
    if (Mode != 0) {
        F.WriteBytesLine("[BLOCKS]");
        for (T_Block* b : List) {
            if (Mode == 2 && !BlockUsedBySelection(*b))
                continue;
            if (!b->Serialize(F, Mode))
                return false;
        }
        return !F.Failed();
    }

    std::string_view line;
    if (!F.ReadRawLine(line) || line != "[Block]")
        return true;
    // The names present, letter case ignored, as Add looks them up: a file
    // of many blocks must not make every record search the whole list.
    QSet<QString> present;
    for (const T_Block* b : List)
        present.insert(b->Name.toUpper());
    for (;;) {
        auto* block = new T_Block;
        if (!block->Serialize(F, 0)) {
            delete block;
            return false;
        }
        const QString upper = block->Name.toUpper();
        if (present.contains(upper)) {
            delete block;
        } else {
            List.push_back(block);
            present.insert(upper);
            MapModified = true;
        }
        for (;;) {
            if (!F.ReadRawLine(line))
                return false;
            if (line == "[SYMBOLS]")
                return true;
            if (line == "[Block]")
                break;
        }
    }
}

bool T_Block_List::SerializeCut(TTextFile& F, int Mode)
{
    if (Mode != 0)
        return true;
    std::string_view line;
    while (F.ReadRawLine(line) && line == "[Block]") {
        auto* block = new T_Block;
        if (!block->Serialize(F, 0)) {
            delete block;
            continue;
        }
        if (T_Block* existing = GetBlock(block->Name)) {
            if (!OverrideCut) {
                delete block;
                continue;
            }
            Remove(existing);
            delete existing;
        }
        if (Add(block) < 0) {
            delete block;
            continue;
        }
        // Symbols look their blocks up again: one may be freed, one may
        // have come for a code that had none.
        RelinkBlocks = true;
    }
    return true;
}

bool BlockUsedBySelection(const T_Block& Block)
{
    if (!MapObjects)
        return false;
    for (const T_Node* node : *MapObjects) {
        if (!node->Selected)
            continue;
        if (const QString* code = node->SymbolCode(); code && *code == Block.Name)
            return true;
    }
    return false;
}
