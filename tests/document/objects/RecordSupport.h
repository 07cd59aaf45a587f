#pragma once
// An object's map-file record, and the object read back from it.

#include "document/io/Storage.h"
#include "document/io/TextFile.h"
#include "document/objects/Tnode.h"

#include <QBuffer>
#include <string_view>
#include <gtest/gtest.h>
#include <memory>

inline QByteArray Written(T_Node& n)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        TTextFile f(&buf);
        EXPECT_TRUE(n.Serialize(f, true));
    }
    return buf.data();
}

inline std::unique_ptr<T_Node> ReadBack(const QByteArray& bytes)
{
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    TTextFile f(&buf);
    return std::unique_ptr<T_Node>(ReadMapObject(f));
}

// Writes the object's record and reads it back through the map reader;
// what follows the record in the file must stay apart from it.
inline std::unique_ptr<T_Node> RoundTrip(T_Node& Node, QByteArray* Record = nullptr)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        TTextFile f(&buf);
        EXPECT_TRUE(Node.Serialize(f, true));
        f.WriteBytesLine("2");
    }
    if (Record)
        *Record = buf.data();
    QBuffer in;
    in.setData(buf.data());
    in.open(QIODevice::ReadOnly);
    TTextFile f(&in);
    std::unique_ptr<T_Node> back(ReadMapObject(f));
    std::string_view next;
    EXPECT_TRUE(f.ReadRawLine(next));
    EXPECT_EQ(next, "2");
    return back;
}
