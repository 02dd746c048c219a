/*
 * Exercises TBackupFile from the outside: it backs files up, takes the archive bytes apart with a
 * small reader of its own, then restores and compares contents, dates and callbacks. Parse and
 * ParseBlock read what the component wrote, while Int, Deflate and MakeArchive build archives
 * without it, so a mistake made alike in its writer and its reader still shows. The tests work in
 * a Fixture, a temporary folder that goes away with it, and take file times from Stamp where dates
 * matter. Within a test one component often runs several jobs in a row, so a failed or refused job
 * must leave it usable.
 */
#include "TestSupport.h"
#include "backup/BackupFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// 2024-03-05 14:30:20 local time as a DOS date-time, worked out by hand.
constexpr quint32 kDosStamp = 0x586573CA;
// A DOS date-time counts seconds in steps of two, so the even 20 is stored as 10 and comes back
// unchanged. An odd second would make the date comparisons after a restore fail. The year is
// stored as 2024 - 1980 = 44.
time_t Stamp() { return LocalTime(2024, 3, 5, 14, 30, 20); }

// Builds a length or count field as the format has it: four bytes, lowest first, whatever the
// host's byte order. Going through an unsigned value gives negative numbers their two's complement
// bytes, so -10, the mark of a raw piece of ten bytes, becomes F6 FF FF FF.
QByteArray Int(qint32 v)
{
    QByteArray b(4, '\0');
    const quint32 u = static_cast<quint32>(v);
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((u >> (8 * i)) & 0xff);
    return b;
}

// Reverses Int. It has no bounds check of its own, so the four bytes from the given offset must
// exist; callers here use it on archives that are expected to be well formed.
qint32 IntAt(const QByteArray& data, qsizetype at)
{
    quint32 u = 0;
    // The step through unsigned char matters where char is signed: a byte such as 0xCA would
    // otherwise widen to 0xFFFFFFCA and set the bits of the higher bytes as well.
    for (int i = 0; i < 4; ++i)
        u |= static_cast<quint32>(static_cast<unsigned char>(data.at(at + i))) << (8 * i);
    return static_cast<qint32>(u);
}

// An independent reader of the format, to see what the writer put where.
struct Piece {
    // The sign tells how the bytes after the field are stored: positive for a compressed piece,
    // negative for a raw one. The magnitude is the number of stored bytes, which for a compressed
    // piece is not the plain size.
    qint32 Length;
    qsizetype Offset; // where the length field stands
};
struct Entry {
    QByteArray Name;
    quint32 Date = 0;
    std::vector<Piece> Pieces;
};
struct Volume {
    QByteArray Title;
    qint32 Total = 0, Count = 0;
    std::vector<Piece> LeadingPieces; // the continued data block of a continuation volume
    std::vector<Entry> Entries;
    QByteArray NextDisk;
    // True only if a zero name length was found and nothing follows it. A volume that ends in a
    // NEXT:DISK record, or just stops, leaves this false.
    bool EndMarker = false;
};

// Reads one data block, which is the magic, any number of pieces and a zero length that closes it.
// The offset is moved past that zero, so the caller goes on at the next name length. An empty file
// is a block without pieces: eight bytes in all.
std::vector<Piece> ParseBlock(const QByteArray& d, qsizetype& at)
{
    // The length 4 has to be given because the magic ends in a zero byte; built from the literal
    // alone, the array would stop after three characters and never match four bytes.
    EXPECT_EQ(d.mid(at, 4), QByteArray("EC2\0", 4));
    at += 4;
    std::vector<Piece> pieces;
    for (;;) {
        const qint32 len = IntAt(d, at);
        if (len == 0) {
            at += 4;
            return pieces;
        }
        pieces.push_back({len, at});
        // Skips the length field and the stored bytes. A raw piece of 16384 bytes has the length
        // -16384 and moves the offset by 16388.
        at += 4 + std::abs(len);
    }
}

// Walks a volume from its first byte to its end marker or its NEXT:DISK record. A first volume
// opens with title, total size and file count. A continuation has none of these and opens with a
// data block that goes on with the file the volume before it broke off, so the caller must say
// which kind it passes.
Volume Parse(const QByteArray& d, bool continuation = false)
{
    Volume v;
    qsizetype at = 0;
    if (continuation) {
        v.LeadingPieces = ParseBlock(d, at);
    } else {
        const qint32 titleLength = IntAt(d, 0);
        v.Title = d.mid(4, titleLength);
        at = 4 + titleLength;
        v.Total = IntAt(d, at);
        v.Count = IntAt(d, at + 4);
        at += 8;
    }
    // Needs a whole length field to go on, so a volume that stops without a marker ends the loop
    // quietly; the tests notice it by EndMarker.
    while (at + 4 <= d.size()) {
        const qint32 nameLength = IntAt(d, at);
        at += 4;
        if (nameLength == 0) {
            v.EndMarker = at == d.size();
            break;
        }
        const QByteArray name = d.mid(at, nameLength);
        at += nameLength;
        // The record that points to the next volume is laid out like a file name but has no date
        // and no block after it. It must be recognised before those are read, or the reader would
        // run past the end of the volume.
        if (name.startsWith("NEXT:DISK")) {
            v.NextDisk = name;
            EXPECT_EQ(at, d.size());
            break;
        }
        Entry e;
        e.Name = name;
        e.Date = static_cast<quint32>(IntAt(d, at));
        at += 4;
        e.Pieces = ParseBlock(d, at);
        v.Entries.push_back(e);
    }
    return v;
}

// Makes a complete zlib stream, checksum included, for the handmade archive. The buffer starts at
// the largest size the stream could need; compress2 then sets the size to what it really wrote,
// and the array is cut to that.
QByteArray Deflate(const QByteArray& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
              static_cast<uLong>(plain.size()), 6);
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// Hand-made archives: one compressed piece of zeros, then one raw piece.
struct Handmade {
    QByteArray Bytes;
    // Offsets of the fields the damage cases aim at, noted while the bytes are laid down. They fit
    // the undamaged archive only: once a case removes bytes, the offsets behind that place no
    // longer match.
    qsizetype NameLengthAt = 0, CompressedAt = 0, RawAt = 0, EndAt = 0;
    QByteArray Data;
};

// Lays out a valid archive of one file with both kinds of piece: 16384 zeros compressed, then the
// ten bytes of "tail bytes" raw. The name is taken as it is, so a caller can put in one that a
// backup would not write.
Handmade MakeArchive(const QByteArray& name)
{
    Handmade h;
    h.Data = QByteArray(16384, '\0') + QByteArray("tail bytes");
    const QByteArray packed = Deflate(h.Data.left(16384));
    QByteArray& b = h.Bytes;
    // The header takes 4 + 2 + 4 + 4 = 14 bytes, so the name length stands at offset 14. The total
    // is the plain size, 16384 + 10 = 16394, not the size of the stored pieces.
    b += Int(2) + "Hi" + Int(static_cast<qint32>(h.Data.size())) + Int(1);
    h.NameLengthAt = b.size();
    b += Int(static_cast<qint32>(name.size())) + name + Int(static_cast<qint32>(kDosStamp)) + QByteArray("EC2\0", 4);
    h.CompressedAt = b.size();
    b += Int(static_cast<qint32>(packed.size())) + packed;
    h.RawAt = b.size();
    // Minus ten marks ten raw bytes, and the zero after them closes the block. The zero written
    // after EndAt is a separate one: it stands where the next name length would and ends the
    // archive.
    b += Int(-10) + h.Data.mid(16384) + Int(0);
    h.EndAt = b.size();
    b += Int(0);
    return h;
}

struct Fixture {
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }
};

}

TEST(TBackupFileFormat, RoundTripOverSizesAndContents)
{
    // The sizes lie around the 16384 byte piece: no piece at all, one short or full piece, a
    // second piece of a single byte, and three full pieces with a rest of 7.
    const qint64 sizes[] = {0, 1, 16383, 16384, 16385, 3 * 16384 + 7};
    for (qint64 size : sizes) {
        for (bool random : {false, true}) {
            SCOPED_TRACE(testing::Message() << "size " << size << (random ? " random" : " zeros"));
            Fixture fx;
            QDir().mkpath(fx.Path(QStringLiteral("src")));
            const QString source = fx.Path(QStringLiteral("src/data.bin"));
            const QByteArray data = random ? RandomBytes(size, 7) : QByteArray(size, '\0');
            WriteAll(source, data);
            SetModified(source, Stamp());

            TBackupFile file;
            file.CompressionLevel = clDefault;
            const QString archive = fx.Path(QStringLiteral("a.bck"));
            ASSERT_TRUE(file.Backup({source}, archive));

            const Volume v = Parse(ReadAll(archive));
            EXPECT_TRUE(v.EndMarker);
            EXPECT_EQ(v.Total, size);
            EXPECT_EQ(v.Count, 1);
            ASSERT_EQ(v.Entries.size(), 1u);
            EXPECT_EQ(v.Entries[0].Name, QFile::encodeName(source));
            EXPECT_EQ(v.Entries[0].Date, kDosStamp);
            const auto& pieces = v.Entries[0].Pieces;
            // Rounds up to whole pieces: 0 bytes give 0, 16384 give 1, 16385 give 2, and 3 * 16384
            // + 7 = 49159 give 4. It is an ASSERT because the loop below relies on the count.
            ASSERT_EQ(static_cast<qint64>(pieces.size()), (size + 16383) / 16384);
            for (size_t i = 0; i < pieces.size(); ++i) {
                // The plain size of this piece. Of 49159 bytes the pieces 0 to 2 are full, and
                // piece 3 has 49159 - 49152 = 7.
                const qint64 plain = std::min<qint64>(16384, size - static_cast<qint64>(i) * 16384);
                // Random data does not shrink: a full piece of it must be stored raw, with its
                // exact size; zeros always compress.
                if (random && plain > 16000) {
                    EXPECT_EQ(pieces[i].Length, -plain) << "piece " << i;
                } else {
                    // Short random pieces land here too. Even a single byte is expected with a
                    // positive length, although its zlib stream is longer than the byte itself, so
                    // growing alone does not make a short piece raw.
                    EXPECT_GT(pieces[i].Length, 0) << "piece " << i;
                }
            }

            const QString out = fx.Path(QStringLiteral("out"));
            ASSERT_TRUE(file.Restore(archive, out));
            EXPECT_EQ(ReadAll(out + QStringLiteral("/data.bin")), data);
            EXPECT_EQ(QFileInfo(out + QStringLiteral("/data.bin")).lastModified().toSecsSinceEpoch(), Stamp());
        }
    }
}

// Pins the exact bytes, so a change of the format shows up even if writer and reader change
// together. It goes through the overload that writes to a device, which the caller has to open
// first.
TEST(TBackupFileFormat, GoldenBytesOfATinyArchive)
{
    Fixture fx;
    const QString abc = fx.Path(QStringLiteral("abc.txt"));
    const QString empty = fx.Path(QStringLiteral("empty.txt"));
    WriteAll(abc, "abc");
    WriteAll(empty, QByteArray());
    SetModified(abc, Stamp());
    SetModified(empty, Stamp());

    TBackupFile file;
    file.BackupTitle = QStringLiteral("T 백업");
    file.CompressionLevel = clNone;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(file.Backup({abc, empty}, &out));

    const QByteArray abcName = QFile::encodeName(abc), emptyName = QFile::encodeName(empty);
    QByteArray expected;
    // The title length counts bytes after the conversion to CP949: "T " takes two and the Korean
    // syllables two each, so 6. The total is 3 + 0 bytes, and the empty file still counts as one
    // of the 2 files.
    expected += Int(6) + QByteArray("T \xb9\xe9\xbe\xf7") + Int(3) + Int(2);
    expected += Int(static_cast<qint32>(abcName.size())) + abcName + Int(static_cast<qint32>(kDosStamp));
    // Without compression the three bytes still travel as a piece with a positive length, here 14,
    // so clNone does not mean raw pieces.
    expected += QByteArray("EC2\0", 4) + Int(14) + QByteArray::fromHex("7801010300fcff616263024d0127") + Int(0);
    expected += Int(static_cast<qint32>(emptyName.size())) + emptyName + Int(static_cast<qint32>(kDosStamp));
    expected += QByteArray("EC2\0", 4) + Int(0);
    expected += Int(0);
    // Compared as hex so that a failure prints something readable, since the bytes include zeros
    // and CP949 text.
    EXPECT_EQ(out.data().toHex(), expected.toHex());
}

TEST(TBackupFileFormat, CollectsRecursiveOnlyWithTrailingFlagAndKeepsNames)
{
    Fixture fx;
    const QString root = fx.Path(QStringLiteral("Root"));
    QDir().mkpath(root + QStringLiteral("/sub/Deep"));
    for (const char* name : {"A.txt", "sub/b.txt", "sub/Deep/c.txt", "sub/d.dat", "자료.txt"})
        WriteAll(root + QLatin1Char('/') + QString::fromUtf8(name), "x");

    // Backs the patterns up with a fresh component and returns the names in archive order, so the
    // comparisons below check the order of collection as well as the selection.
    auto names = [](const QStringList& patterns) {
        TBackupFile file;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_TRUE(file.Backup(patterns, &out));
        QList<QByteArray> list;
        // Looping over a member of the returned Volume keeps that whole temporary alive until the
        // loop ends. Put a function that returns a reference in between and this may no longer
        // hold.
        for (const Entry& e : Parse(out.data()).Entries)
            list << e.Name;
        return list;
    };
    const QByteArray r = QFile::encodeName(root);
    // Sub-folders first, then the folder's own files; case kept; Korean in CP949.
    EXPECT_EQ(names({root + QStringLiteral("/*.txt /s")}),
              (QList<QByteArray> {r + "/sub/Deep/c.txt", r + "/sub/b.txt", r + "/A.txt", r + "/\xc0\xda\xb7\xe1.txt"}));
    // "/s" inside a path is just a path.
    EXPECT_EQ(names({root + QStringLiteral("/sub/*.txt")}), (QList<QByteArray> {r + "/sub/b.txt"}));
    // A file named twice is taken once.
    EXPECT_EQ(names({root + QStringLiteral("/A.txt"), root + QStringLiteral("/*.txt")}),
              (QList<QByteArray> {r + "/A.txt", r + "/\xc0\xda\xb7\xe1.txt"}));
}

// With a limit of 40000 two full raw pieces of 16388 stored bytes fit into a volume, but a third
// would start beyond 32776 and has no room. The 100000 bytes make 7 pieces, so the volumes take 2,
// 2 and 2, and the fourth gets the last one together with the small file.
TEST(TBackupFileVolumes, SplitsAsksForEachVolumeAndRestoresAcrossThem)
{
    Fixture fx;
    const QString big = fx.Path(QStringLiteral("big.bin"));
    const QString small = fx.Path(QStringLiteral("small.bin"));
    const QByteArray bigData = RandomBytes(100000, 3);
    WriteAll(big, bigData);
    WriteAll(small, QByteArray(5000, 'z'));
    QDir().mkpath(fx.Path(QStringLiteral("vol")));
    const QString archive = fx.Path(QStringLiteral("vol/a.bck"));

    TBackupFile file;
    file.MaxSize = 40000;
    std::vector<int> asked;
    file.OnNeedDisk = [&](TBackupFile&, quint16 disk, bool& cont) {
        asked.push_back(disk);
        cont = true;
    };
    ASSERT_TRUE(file.Backup({big, small}, archive));
    // The first volume is opened without asking, so the prompts begin with disk 2.
    EXPECT_EQ(asked, (std::vector<int> {2, 3, 4}));
    EXPECT_EQ(FilesUnder(fx.Path(QStringLiteral("vol"))),
              (QStringList {QStringLiteral("a.002"), QStringLiteral("a.003"), QStringLiteral("a.004"),
                            QStringLiteral("a.bck")}));

    const QStringList volumes {QStringLiteral("a.bck"), QStringLiteral("a.002"), QStringLiteral("a.003"),
                               QStringLiteral("a.004")};
    qint64 piecesSeen = 0;
    for (int i = 0; i < volumes.size(); ++i) {
        SCOPED_TRACE(volumes[i].toStdString());
        const QByteArray bytes = ReadAll(fx.Path(QStringLiteral("vol/") + volumes[i]));
        EXPECT_LT(bytes.size(), 40000);
        const Volume v = Parse(bytes, i > 0);
        std::vector<Piece> pieces = v.LeadingPieces;
        for (const Entry& e : v.Entries)
            pieces.insert(pieces.end(), e.Pieces.begin(), e.Pieces.end());
        // A piece starts only where a full one surely fits. The last start allowed is 23515; 4 +
        // 16384 bytes later the volume is at 39903, which leaves room for the zero that closes the
        // block and for the NEXT:DISK record.
        for (const Piece& p : pieces)
            EXPECT_LT(p.Offset, 40000 - 16484);
        piecesSeen += static_cast<qint64>(pieces.size());
        const bool last = i == volumes.size() - 1;
        EXPECT_EQ(v.EndMarker, last);
        if (!last) {
            // Volumes count from 1 and i from 0, so the volume at i = 0 is disk 1 and has to name
            // disk 002.
            EXPECT_EQ(v.NextDisk, "NEXT:DISK00" + QByteArray::number(i + 2));
        }
    }
    // Six full pieces and one of 1696 bytes for the big file, and one piece for the small file. A
    // piece lost or written twice at a change of volume would alter the sum.
    EXPECT_EQ(piecesSeen, 7 + 1);

    asked.clear();
    const QString out = fx.Path(QStringLiteral("out"));
    ASSERT_TRUE(file.Restore(archive, out));
    EXPECT_EQ(asked, (std::vector<int> {2, 3, 4}));
    EXPECT_EQ(ReadAll(out + QStringLiteral("/big.bin")), bigData);
    EXPECT_EQ(ReadAll(out + QStringLiteral("/small.bin")), QByteArray(5000, 'z'));

    // A volume that never comes: the job ends when the prompt is refused.
    QFile::remove(fx.Path(QStringLiteral("vol/a.003")));
    asked.clear();
    file.OnNeedDisk = [&](TBackupFile&, quint16 disk, bool& cont) {
        asked.push_back(disk);
        // Gives in three times and refuses the fourth: disk 2 is found, then disk 3 is asked for
        // again after each yes because its file is gone. Without the refusal the restore would go
        // on asking.
        cont = asked.size() < 4;
    };
    EXPECT_FALSE(file.Restore(archive, fx.Path(QStringLiteral("out2"))));
    EXPECT_EQ(asked, (std::vector<int> {2, 3, 3, 3}));

    // A volume record out of order is refused.
    QByteArray first = ReadAll(archive);
    const qsizetype at = first.lastIndexOf("NEXT:DISK002");
    // The new text is as long as the old, so the length field before the record stays right and
    // only the order of the disks is wrong. Unlike the refused prompt above, which makes Restore
    // return false, this one throws.
    first.replace(at, 12, "NEXT:DISK003");
    WriteAll(archive, first);
    EXPECT_THROW(file.Restore(archive, fx.Path(QStringLiteral("out3"))), EBackupFile);
}

// Without an OnNeedDisk handler the question goes to the prompter. The first volume is already
// full by the time it is asked, so the empty folder shows that a refusal takes back what was
// written.
TEST(TBackupFileVolumes, RefusedPromptLeavesNoArchive)
{
    Fixture fx;
    const QString big = fx.Path(QStringLiteral("big.bin"));
    WriteAll(big, RandomBytes(100000, 5));
    QDir().mkpath(fx.Path(QStringLiteral("vol")));
    TRecordingPrompter prompter;
    prompter.OkAnswer = false;
    TBackupFile file;
    file.Prompter = &prompter;
    file.MaxSize = 40000;
    EXPECT_FALSE(file.Backup({big}, fx.Path(QStringLiteral("vol/a.bck"))));
    EXPECT_EQ(prompter.Texts(), QStringList {QStringLiteral("Please insert disk 2 and click OK to continue.")});
    EXPECT_EQ(FilesUnder(fx.Path(QStringLiteral("vol"))), QStringList());
}

TEST(TBackupFileRestore, RestoreModesDecideByExistenceAndDate)
{
    // The values index both Extracted and the offsets below, so the order has to stay the same in
    // all three places.
    enum State { Absent, Older, Same, Newer };
    struct Case {
        TRestoreMode Mode;
        bool Extracted[4]; // Absent, Older, Same, Newer
    };
    const Case cases[] = {
        {rmAll, {true, true, true, true}},
        {rmNoOverwrite, {true, false, false, false}},
        {rmNewer, {true, true, false, false}},
        {rmExisting, {false, true, true, true}},
        {rmExistingNewer, {false, true, false, false}},
    };
    Fixture fx;
    const QString source = fx.Path(QStringLiteral("doc.txt"));
    WriteAll(source, "new");
    SetModified(source, Stamp());
    const QString archive = fx.Path(QStringLiteral("a.bck"));
    TBackupFile file;
    ASSERT_TRUE(file.Backup({source}, archive));

    for (const Case& c : cases) {
        for (int state = Absent; state <= Newer; ++state) {
            SCOPED_TRACE(testing::Message() << "mode " << c.Mode << " state " << state);
            const QString out = fx.Path(QStringLiteral("out%1%2").arg(c.Mode).arg(state));
            QDir().mkpath(out);
            const QString target = out + QStringLiteral("/doc.txt");
            if (state != Absent) {
                WriteAll(target, "old");
                // A whole day to either side is far more than the two second steps of a DOS time,
                // so rounding cannot turn Older or Newer into Same. The first entry only fills the
                // place of Absent.
                const time_t offsets[] = {0, -86400, 0, 86400};
                SetModified(target, Stamp() + offsets[state]);
            }
            file.RestoreMode = c.Mode;
            // The job counts as a success even if the mode skips its only file; what was done
            // shows in the contents alone. "new" and "old" have the same length, so a comparison
            // of sizes would not tell them apart.
            EXPECT_TRUE(file.Restore(archive, out));
            const QByteArray expected = c.Extracted[state] ? "new" : (state == Absent ? "" : "old");
            EXPECT_EQ(ReadAll(target), expected);
        }
    }
}

// With SaveFileID the archive carries a list of its files as an extra item. The item adds to the
// total size but not to the file count, and a restore neither offers it to OnRestoreFile nor
// writes it.
TEST(TBackupFileRestore, FileListIsListedButNeverExtracted)
{
    Fixture fx;
    const QString a = fx.Path(QStringLiteral("a.txt")), b = fx.Path(QStringLiteral("b.txt"));
    WriteAll(a, "alpha");
    WriteAll(b, "be");
    SetModified(a, Stamp());
    SetModified(b, Stamp());
    TBackupFile file;
    file.SaveFileID = true;
    const QString archive = fx.Path(QStringLiteral("list.bck"));
    ASSERT_TRUE(file.Backup({a, b}, archive));

    // A line is the path, a tab, the DOS date-time as a decimal number, an equals sign and the
    // size in bytes, so the end reads 1483043786=5 for "alpha".
    const QString lineA = a + QStringLiteral("\t%1=5").arg(kDosStamp);
    const QString lineB = b + QStringLiteral("\t%1=2").arg(kDosStamp);
    QStringList list;
    QString title;
    ASSERT_TRUE(file.ReadArchiveInfo(archive, &list, title));
    EXPECT_EQ(list, (QStringList {lineA, lineB}));
    EXPECT_EQ(file.FileCount(), 2);
    // The files add 5 + 2 = 7 bytes. The rest is the list itself: its two lines counted in UTF-8
    // and 4 bytes more.
    EXPECT_EQ(file.TotalSize(), 7 + (lineA + lineB).toUtf8().size() + 4);

    QStringList offered;
    file.OnRestoreFile = [&](TBackupFile&, QString& name, qint32, bool&) { offered << QFileInfo(name).fileName(); };
    const QString out = fx.Path(QStringLiteral("out"));
    ASSERT_TRUE(file.Restore(archive, out));
    EXPECT_EQ(offered, (QStringList {QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    EXPECT_EQ(FilesUnder(out), (QStringList {QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST(TBackupFileProgress, PercentagesRoundHalfToEvenAndStayInRange)
{
    struct Case {
        qint64 Processed, Total;
        int Percent;
    };
    const Case cases[] = {
        {1, 8, 12},          // 12.5 -> 12
        {3, 8, 38},          // 37.5 -> 38
        {1, 3, 33},          // 33.3
        {2, 3, 67},          // 66.7
        {0, 0, 100},         // nothing to do is done
        {5, 3, 100},         // a file grew during the backup
        {-1, 10, 0},
        {2000000000, 2147483647, 93}, // needs more than 32 bits
    };
    // A half goes to the even neighbour, so 12.5 falls and 37.5 rises. Results outside 0 to 100
    // are cut to that range: 5 of 3 gives 100, and -1 of 10 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(TBackupFile::Percentage(c.Processed, c.Total), c.Percent) << c.Processed << "/" << c.Total;

    Fixture fx;
    const QString source = fx.Path(QStringLiteral("p.bin"));
    WriteAll(source, RandomBytes(100000, 9));
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "backup");
        TBackupFile file;
        std::vector<int> seen;
        if (restore) {
            ASSERT_TRUE(file.Backup({source}, fx.Path(QStringLiteral("p.bck"))));
        }
        // Set after the archive has been made, so that in the restore round the calls of the
        // backup before it are not recorded.
        file.OnProgress = [&](TBackupFile&, const QString&, TPercentage p, bool&) { seen.push_back(p); };
        if (restore) {
            ASSERT_TRUE(file.Restore(fx.Path(QStringLiteral("p.bck")), fx.Path(QStringLiteral("out"))));
        } else {
            ASSERT_TRUE(file.Backup({source}, fx.Path(QStringLiteral("p.bck"))));
        }
        // At least three entries, because the code below also looks at the one before the last.
        // Equal neighbours are allowed by is_sorted, and the ending needs that: the last piece
        // reports 100 and one more call repeats it.
        ASSERT_GE(seen.size(), 3u);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), 100);
        // The last piece alone brings it to 100.
        EXPECT_EQ(seen[seen.size() - 2], 100);
        if (!restore) {
            EXPECT_EQ(seen.front(), 0);
        }
    }
}

TEST(TBackupFileErrors, StopAndWriteFailuresLeaveNoArchive)
{
    Fixture fx;
    const QString source = fx.Path(QStringLiteral("s.bin"));
    WriteAll(source, RandomBytes(100000, 1));
    QDir().mkpath(fx.Path(QStringLiteral("arc")));

    TBackupFile file;
    std::vector<std::pair<int, QString>> errors;
    file.OnError = [&](TBackupFile&, qint32 code, const QString& text) { errors.emplace_back(code, text); };
    file.OnProgress = [&](TBackupFile& sender, const QString&, TPercentage p, bool&) {
        // The call with 0 passes, so the job is stopped after it has begun to write and there is
        // something to clean up. Being stopped on request makes Backup return false but is not
        // reported through OnError.
        if (p > 0)
            sender.Stop();
    };
    EXPECT_FALSE(file.Backup({source}, fx.Path(QStringLiteral("arc/a.bck"))));
    EXPECT_FALSE(file.Busy());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(FilesUnder(fx.Path(QStringLiteral("arc"))), QStringList());

    // A folder that cannot hold the archive.
    file.OnProgress = nullptr;
    EXPECT_FALSE(file.Backup({source}, source + QStringLiteral("/a.bck")));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 4);
    EXPECT_EQ(errors[0].second, QStringLiteral("Cannot write to archive"));

    // A job does not start while one runs.
    bool nested = true;
    file.OnProgress = [&](TBackupFile& sender, const QString&, TPercentage, bool&) {
        if (sender.Busy())
            nested = sender.Backup({source}, fx.Path(QStringLiteral("arc/b.bck")));
    };
    EXPECT_TRUE(file.Backup({source}, fx.Path(QStringLiteral("arc/a.bck"))));
    EXPECT_FALSE(nested);
    EXPECT_FALSE(QFileInfo::exists(fx.Path(QStringLiteral("arc/b.bck"))));
}

// Each case harms a fresh handmade archive in one way, or gives its file a name that points
// elsewhere, and then restores it. A refusal may come as false or as EBackupFile, and both count.
// What matters besides is that the component is idle again and that no file appears outside the
// target folder.
TEST(TBackupFileErrors, DamagedArchivesAreRefusedAndWriteNothingOutside)
{
    struct Case {
        const char* What;
        QByteArray Name;
        std::function<void(Handmade&)> Damage;
        bool FullPath;
        bool NoFolder;
    };
    // Overwrites a length field in place and leaves the size of the archive alone, so the other
    // offsets in Handmade stay valid.
    auto setInt = [](QByteArray& b, qsizetype at, qint32 v) { b.replace(at, 4, Int(v)); };
    // An absolute name outside every folder the case makes, in a folder of this test's own.
    const QTemporaryDir outside;
    const QString evil = outside.filePath(QStringLiteral("evil.bin"));
    const Case cases[] = {
        {"bad block magic", "/x/data.bin", [](Handmade& h) { h.Bytes[h.CompressedAt - 2] = '3'; }, false, false},
        {"piece longer than 16384", "/x/data.bin", [&](Handmade& h) { setInt(h.Bytes, h.RawAt, 16385); }, false, false},
        {"piece length INT_MIN", "/x/data.bin", [&](Handmade& h) { setInt(h.Bytes, h.RawAt, INT_MIN); }, false, false},
        {"negative name length", "/x/data.bin", [&](Handmade& h) { setInt(h.Bytes, h.NameLengthAt, -5); }, false, false},
        {"huge name length", "/x/data.bin", [&](Handmade& h) { setInt(h.Bytes, h.NameLengthAt, INT_MAX); }, false, false},
        {"huge title length", "/x/data.bin", [&](Handmade& h) { setInt(h.Bytes, 0, 0x40000000); }, false, false},
        {"checksum damaged", "/x/data.bin", [](Handmade& h) { h.Bytes[h.RawAt - 1] = static_cast<char>(h.Bytes[h.RawAt - 1] ^ 1); }, false, false},
        {"stream cut before its checksum", "/x/data.bin", [&](Handmade& h) {
             // The length is read before anything is cut. Removing the stream's last four bytes
             // and lowering the field by four keeps the pieces after it aligned, so the archive
             // can be walked as before and only the decompression can notice the missing checksum.
             const qint32 len = IntAt(h.Bytes, h.CompressedAt);
             h.Bytes.remove(h.CompressedAt + 4 + len - 4, 4);
             setInt(h.Bytes, h.CompressedAt, len - 4);
         }, false, false},
        {"no end marker", "/x/data.bin", [](Handmade& h) { h.Bytes.truncate(h.EndAt); }, false, false},
        {"cut in the header", "/x/data.bin", [](Handmade& h) { h.Bytes.truncate(7); }, false, false},
        {"cut in a piece", "/x/data.bin", [](Handmade& h) { h.Bytes.truncate(h.RawAt + 6); }, false, false},
        {"empty file", "/x/data.bin", [](Handmade& h) { h.Bytes.clear(); }, false, false},
        {"file part ..", "c:\\data\\..", [](Handmade&) { }, false, false},
        {"climbs out with full paths", "c:\\..\\..\\evil.bin", [](Handmade&) { }, true, false},
        {"absolute without a folder", evil.toLocal8Bit(), [](Handmade&) { }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Fixture fx;
        Handmade h = MakeArchive(c.Name);
        c.Damage(h);
        const QString archive = fx.Path(QStringLiteral("in/a.bck"));
        QDir().mkpath(fx.Path(QStringLiteral("in")));
        WriteAll(archive, h.Bytes);
        QDir().mkpath(fx.Path(QStringLiteral("in/out")));
        TBackupFile file;
        TRecordingPrompter prompter;
        file.Prompter = &prompter;
        file.RestoreFullPath = c.FullPath;
        const QString cwd = QDir::currentPath();
        // A name taken relative to the current folder would now land inside the fixture, where the
        // search below finds it. The old folder is set again before the checks and before the
        // fixture removes its own.
        QDir::setCurrent(fx.Path(QStringLiteral("in/out")));
        bool ok = true;
        try {
            ok = file.Restore(archive, c.NoFolder ? QString() : fx.Path(QStringLiteral("in/out")));
        } catch (const EBackupFile&) {
            ok = false;
        }
        QDir::setCurrent(cwd);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(file.Busy());
        // Leftovers inside the target folder are accepted; anything else in the fixture except the
        // archive is a failure. The search does not reach the folder of the absolute name, which
        // is why that file is looked for separately.
        for (const QString& f : FilesUnder(fx.Path(QString())))
            EXPECT_TRUE(f == QLatin1String("in/a.bck") || f.startsWith(QLatin1String("in/out/"))) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(evil));
    }

    // The undamaged archive restores, so the cases above fail for their damage alone.
    Fixture fx;
    Handmade h = MakeArchive("c:\\x\\data.bin");
    WriteAll(fx.Path(QStringLiteral("a.bck")), h.Bytes);
    TBackupFile file;
    ASSERT_TRUE(file.Restore(fx.Path(QStringLiteral("a.bck")), fx.Path(QStringLiteral("out"))));
    EXPECT_EQ(ReadAll(fx.Path(QStringLiteral("out/data.bin"))), h.Data);
    // Without full paths only data.bin of the stored name is used. With them the folders are kept
    // and the drive is dropped, so c:\x\data.bin becomes x/data.bin below the target, with
    // backslashes taken as separators on this system too.
    file.RestoreFullPath = true;
    ASSERT_TRUE(file.Restore(fx.Path(QStringLiteral("a.bck")), fx.Path(QStringLiteral("full"))));
    EXPECT_EQ(ReadAll(fx.Path(QStringLiteral("full/x/data.bin"))), h.Data);
}

TEST(TBackupFileInfo, HeaderIsReadAloneAndBadFilesAreReported)
{
    Fixture fx;
    Handmade h = MakeArchive("/x/data.bin");
    WriteAll(fx.Path(QStringLiteral("good.bck")), h.Bytes);
    // Eight bytes hold the title, which ends at 6, and half of the total size, so the header
    // breaks off inside a number.
    WriteAll(fx.Path(QStringLiteral("short.bck")), h.Bytes.left(8));
    TBackupFile file;
    std::vector<int> errors;
    file.OnError = [&](TBackupFile&, qint32 code, const QString&) { errors.push_back(code); };
    QString title;
    EXPECT_TRUE(file.ReadArchiveInfo(fx.Path(QStringLiteral("good.bck")), nullptr, title));
    EXPECT_EQ(title, QStringLiteral("Hi"));
    EXPECT_EQ(file.TotalSize(), h.Data.size());
    EXPECT_EQ(file.FileCount(), 1);

    EXPECT_FALSE(file.ReadArchiveInfo(fx.Path(QStringLiteral("short.bck")), nullptr, title));
    EXPECT_EQ(errors, std::vector<int> {5});
    // A missing archive is silent.
    EXPECT_FALSE(file.ReadArchiveInfo(fx.Path(QStringLiteral("none.bck")), nullptr, title));
    EXPECT_EQ(errors, std::vector<int> {5});
    // The title and the total from the good archive must not linger after a failed call, or a
    // caller could show them for the wrong file.
    EXPECT_TRUE(title.isEmpty());
    EXPECT_EQ(file.TotalSize(), 0);
    // A missing archive makes a restore fail at once, without a message.
    EXPECT_FALSE(file.Restore(fx.Path(QStringLiteral("none.bck")), fx.Path(QStringLiteral("out"))));
    EXPECT_EQ(errors, std::vector<int> {5});
}
