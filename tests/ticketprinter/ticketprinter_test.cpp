/*
 * Tests how tickets become ESC/POS bytes, how those bytes reach a printer, and the drawer and
 * settings rules around them. Generation tests build a sample ticket, let TicketPrinter produce
 * the bytes and read them back with readEscPos, comparing lines, commands or the raster picture.
 * Transport tests send to a TestPrinter on a local port, to a plain file, to a pseudo-terminal
 * wrapped in DevicePrinter, or to a print queue. They then compare the bytes that arrived, or the
 * failure kind and its message. Sends use the short Quick timeouts so that failure cases end fast.
 */
#include "EscPosReader.h"
#include "TestPrinter.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "ticketprinter/EscPos.h"
#include "ticketprinter/EscPosTicket.h"
#include "ticketprinter/TicketPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <atomic>
#include <pty.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

// Texts in failures as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Turns a test literal into a Decimal; it is only called with literals that parse.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text)).value();
}

TicketContent::Line line(const QString& name, const char* quantity, const char* price)
{
    const Decimal q = dec(quantity), p = dec(price);
    return TicketContent::Line{name, q, p, Decimal::lineAmount(q, p)};
}

TicketContent sampleTicket()
{
    TicketContent t;
    // The blanks around and inside the name do not reach the printed header: the expected first
    // line is "顺发五金", centred.
    t.company = QStringLiteral(" 顺发 五金 ");
    t.address = QStringLiteral("解放路12号");
    t.phone = QStringLiteral("电话 1234567");
    t.number = QStringLiteral("000042");
    t.date = QStringLiteral("2026-12-13");
    t.payee = QStringLiteral("admin");
    t.lines = {line(QStringLiteral("活动扳手"), "3", "12.5"),
               line(QStringLiteral("不锈钢内六角螺丝 M6x20 加长型"), "100", "0.35")};
    t.handed = dec("77");
    // 37.50 + 35.00 = 72.50 in total, so 77 handed gives 4.50 change.
    t.change = dec("4.5");
    return t;
}

// The address may be empty when a test only builds bytes and sends nothing.
TicketPrinterSettings printerAt(const QString& address, int paper = 80,
                                TicketPrinterSettings::Mode mode = TicketPrinterSettings::Mode::Text)
{
    TicketPrinterSettings s;
    s.kind = TicketPrinterSettings::Kind::Network;
    s.address = address;
    s.paperMm = paper;
    s.mode = mode;
    return s;
}

// Short waits: the failures are what is tested, not the printer's patience.
const TicketTransport::Timeouts Quick{1000, 300, 300};

} // namespace

TEST(EscPosTicketTest, textTicketReadsBackAsItsLinesIn32Columns)
{
    // 58 mm paper gives 32 columns, as the settings test also checks.
    TicketPrinterSettings s = printerAt({}, 58);
    const EscPosRead read = readEscPos(TicketPrinter(s).ticketBytes(sampleTicket()));
    ASSERT_EQ(read.error, QString());
    // A Chinese character takes two columns. So the heading "商品名称      数量   单价   金额" is 8 + 6 + 4
    // + 3 + 4 + 3 + 4 = 32 columns, and "不锈钢内六角" fills the 12-column name field exactly.
    const QStringList expected = {
        "            顺发五金",
        "           解放路12号",
        "          电话 1234567",
        "编号：000042",
        "时间：2026-12-13",
        "--------------------------------",
        "商品名称      数量   单价   金额",
        "活动扳手         3 12.500  37.50",
        "不锈钢内六角   100  0.350  35.00",
        "螺丝 M6x20",
        "加长型",
        "--------------------------------",
        "合计金额：                 72.50",
        "收款：                     77.00",
        "找零：                      4.50",
        "收款人：admin",
    };
    EXPECT_EQ(read.lines, expected);
    for (const QString& l : read.lines)
        EXPECT_LE(EscPos::columns(l), 32) << l.toStdString();
    // Only the order of the commands is compared, not where they fall among the lines. The ticket
    // ends with a three-line feed and a cut with feed 0.
    EXPECT_EQ(read.commands, (QStringList{"init", "chinese on", "bold 1", "size 1", "chinese size 8", "size 0",
                                          "chinese size 0", "bold 0", "chinese off", "feed 3", "cut 66 0"}));
}

TEST(EscPosTicketTest, longNamesWrapInTheirColumnAndFiguresAlignRight)
{
    struct Case
    {
        int paper;
        int columns;
        int nameColumn;
    };
    // 58 mm paper gives 32 columns with a 12-column name field; 80 mm gives 48 and 20.
    for (const Case c : {Case{58, 32, 12}, Case{80, 48, 20}}) {
        SCOPED_TRACE(c.columns);
        TicketContent t = sampleTicket();
        const QString longName = QStringLiteral("不锈钢内六角圆柱头螺丝带弹簧垫片特长型号");
        t.lines = {line(longName, "2", "3.5")};
        const EscPosRead read = readEscPos(TicketPrinter(printerAt({}, c.paper)).ticketBytes(t));
        ASSERT_EQ(read.error, QString());
        qsizetype first = 0;
        while (first < read.lines.size() && !read.lines.at(first).startsWith(QStringLiteral("不锈钢")))
            ++first;
        ASSERT_LT(first, read.lines.size());
        // The name comes back whole from its pieces, each inside the name column.
        QString name;
        qsizetype i = first;
        // The item's rows run until the dashed rule that closes the list.
        for (; i < read.lines.size() && !read.lines.at(i).startsWith(u'-'); ++i) {
            // On the first row only the name field is taken: nameColumn / 2 characters, since each
            // Chinese character is two columns wide; that is 6 characters at 58 mm.
            const QString piece = i == first ? read.lines.at(i).left(c.nameColumn / 2).trimmed()
                                             : read.lines.at(i).trimmed();
            EXPECT_LE(EscPos::columns(piece), c.nameColumn);
            name += piece;
        }
        EXPECT_EQ(name, longName);
        // More than one row shows that the name wrapped.
        EXPECT_GT(i - first, 1);
        // The figures on the name's first row, the amount ending the row.
        const QString row = read.lines.at(first);
        EXPECT_EQ(EscPos::columns(row), c.columns);
        // 2 × 3.5 gives an amount of 7.00; the price prints with three decimals, 3.500.
        EXPECT_TRUE(row.endsWith(QStringLiteral("7.00")));
        EXPECT_TRUE(row.contains(QStringLiteral(" 3.500 ")));
        // Every total ends at the last column.
        for (const QString& l : read.lines)
            if (l.startsWith(QStringLiteral("合计金额：")) || l.startsWith(QStringLiteral("收款：")))
                EXPECT_EQ(EscPos::columns(l), c.columns) << l.toStdString();
    }
}

// A line sold by the case prints its unit after the quantity; a line in the base unit
// prints its figure alone, as ever.
TEST(EscPosTicketTest, aLineInAPackPrintsItsUnit)
{
    TicketContent t = sampleTicket();
    t.lines = {line(QStringLiteral("螺丝"), "2", "10"), line(QStringLiteral("扳手"), "3", "12.5")};
    // Only the first line gets a unit; the second stays in the base unit.
    t.lines[0].unit = QStringLiteral("箱");
    const EscPosRead read = readEscPos(TicketPrinter(printerAt({}, 58)).ticketBytes(t));
    ASSERT_EQ(read.error, QString());
    const auto rowOf = [&](const QString& name) {
        for (const QString& row : read.lines)
            if (row.startsWith(name))
                return row;
        return QString();
    };
    EXPECT_TRUE(rowOf(QStringLiteral("螺丝")).contains(QStringLiteral("2 箱"))) << rowOf("螺丝").toStdString();
    EXPECT_FALSE(rowOf(QStringLiteral("扳手")).contains(QStringLiteral("个")));
    // This suffix is the same as the 58 mm row for 扳手 in the first test, so a line without a unit
    // keeps that layout.
    EXPECT_TRUE(rowOf(QStringLiteral("扳手")).endsWith(QStringLiteral("   3 12.500  37.50"))) << rowOf("扳手").toStdString();
}

TEST(EscPosTicketTest, wrapNeverSplitsACharacterAndCountsChineseTwice)
{
    struct Case
    {
        const char* text;
        int width;
        QStringList pieces;
    };
    // Widths are in columns, with a Chinese character counting two. For "a扳手" at width 4: a takes
    // 1 column and 扳 brings it to 3, so 手 would reach 5 and starts the next piece.
    const Case cases[] = {
        {"扳手abc", 4, {"扳手", "abc"}},
        {"a扳手", 4, {"a扳", "手"}},      // the second character would reach column 5
        {"abcd efgh", 4, {"abcd", "efgh"}}, // the blank at the break starts no row
        {"ab cd", 3, {"ab", "cd"}},         // nor ends one
        {"合页 4寸", 6, {"合页", "4寸"}},   // a word cut at the edge moves whole
        {"扳手 6x150mm", 8, {"扳手", "6x150mm"}},
        {"abcdefgh", 4, {"abcd", "efgh"}}, // a word wider than the row is cut
        {"𠮷野家", 4, {"𠮷野", "家"}},    // a character outside the basic plane is one character
        {"", 4, {""}},
    };
    // An empty text gives one empty piece, not an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(EscPosTicket::wrap(QString::fromUtf8(c.text), c.width), c.pieces) << c.text;
}

TEST(EscPosTicketTest, pictureModeSendsOneRasterOfThePrinterWidth)
{
    for (const int paper : {58, 80}) {
        SCOPED_TRACE(paper);
        const TicketPrinterSettings s = printerAt({}, paper, TicketPrinterSettings::Mode::Picture);
        const TicketContent t = sampleTicket();
        const EscPosRead read = readEscPos(TicketPrinter(s).ticketBytes(t));
        ASSERT_EQ(read.error, QString());
        EXPECT_TRUE(read.lines.isEmpty());
        ASSERT_GE(read.commands.size(), 4);
        EXPECT_EQ(read.commands.first(), QString("init"));
        EXPECT_FALSE(read.commands.contains(QString("chinese on")));
        EXPECT_EQ(read.commands.last(), QString("cut 66 0"));
        // The same drawing is built directly from the rows, to compare with what was sent.
        const QImage drawn = EscPosTicket::picture(EscPosTicket::rows(t, s.columns()), s.dots(), s.columns());
        int rows = 0;
        for (const QString& c : read.commands) {
            if (!c.startsWith(QStringLiteral("raster ")))
                continue;
            // Every band spans the full printer width in bytes, dots / 8; at 58 mm that is 384 / 8
            // = 48.
            EXPECT_TRUE(c.startsWith(QStringLiteral("raster %1x").arg(s.dots() / 8))) << c.toStdString();
            // The picture may arrive in several bands; their row counts must add up to the
            // drawing's height.
            rows += c.section(u'x', 1).toInt();
        }
        EXPECT_EQ(rows, drawn.height());
        // What reaches the printer is the drawing, dot for dot.
        ASSERT_EQ(read.picture.size(), drawn.size());
        int black = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                // Both images are compared as black or white at a grey threshold of 128.
                const bool dot = qGray(drawn.pixel(x, y)) < 128;
                black += dot;
                ASSERT_EQ(dot, qGray(read.picture.pixel(x, y)) < 128) << x << "," << y;
            }
        // Requiring over 1000 black dots keeps a blank picture from passing.
        EXPECT_GT(black, 1000);
    }
}

TEST(EscPosTicketTest, everyTextOfTheTicketRoundTripsThroughGb18030)
{
    TicketContent t = sampleTicket();
    // The added names bring full-width brackets, a character outside the basic plane, the ㎡ sign,
    // a middle dot and corner brackets into the text that must encode.
    t.lines += {line(QStringLiteral("尖嘴钳（6寸）"), "1", "4"), line(QStringLiteral("𠮷野家 筷子·竹"), "2", "1"),
                line(QStringLiteral("电线 BV-2.5㎡ 红"), "10", "2.2"), line(QStringLiteral("生料带「白」"), "1", "1")};
    QString all;
    // The text collected is every row the program can print: ticket rows at 48 columns,
    // test-ticket rows at 32, and the paper-out message.
    for (const auto& r : EscPosTicket::rows(t, 48))
        all += r.text;
    for (const auto& r : EscPosTicket::testRows(t.company, t.date, 32))
        all += r.text;
    for (const QString& text : {TicketTransport::tr("小票打印机缺纸。请装好打印纸、合上纸仓盖后再打印。")})
        all += text;
    for (qsizetype i = 0; i < all.size(); ++i) {
        // A high surrogate is taken together with its partner, so a character outside the basic
        // plane is encoded whole; i is then moved past the pair.
        const qsizetype n = all.at(i).isHighSurrogate() ? 2 : 1;
        const QString ch = all.mid(i, n);
        i += n - 1;
        const QByteArray bytes = EscPos::gb18030(ch);
        EXPECT_EQ(QStringDecoder("GB18030").decode(bytes), ch) << ch.toStdString();
        // A character takes the columns its bytes do: one for one byte, two for more.
        EXPECT_EQ(EscPos::columns(ch), bytes.size() == 1 ? 1 : 2) << ch.toStdString();
    }
}

TEST(TicketTransportTest, aNetworkPrinterReceivesTheWholeTicketAfterItsPaperStatus)
{
    // With the default behaviour the printer answers that paper is in, so the ticket is sent.
    TestPrinter printer;
    const TicketPrinter tp(printerAt(printer.address()), Quick);
    const auto r = tp.print(sampleTicket());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const QByteArray got = printer.received();
    // The paper question comes first, then the ticket bytes exactly as ticketBytes builds them.
    EXPECT_EQ(got, EscPos::paperStatusRequest() + tp.ticketBytes(sampleTicket()));
    EXPECT_TRUE(readEscPos(got).lines.contains(QStringLiteral("收款人：admin")));
}

TEST(TicketTransportTest, networkFailuresAreNamed)
{
    // A port nobody listens on: taken, then given back.
    quint16 closedPort = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closedPort = s.serverPort();
    }
    TestPrinter silent(TestPrinter::Behaviour::Silent);
    TestPrinter paperOut(TestPrinter::Behaviour::PaperOut);
    struct Case
    {
        QString address;
        bool askStatus;
        QByteArray data;
        TicketTransport::Failure failure;
        QString told;
    };
    // Each case must give its failure kind, and its message must contain both the word in told and
    // "请".
    const Case cases[] = {
        {QStringLiteral("127.0.0.1:%1").arg(closedPort), true, "x", TicketTransport::Failure::Refused, "拒绝连接"},
        {silent.address(), true, "x", TicketTransport::Failure::NoAnswer, "没有应答"},
        // Without the status question a printer that takes nothing is found out by the data.
        {silent.address(), false, QByteArray(64 << 20, 'x'), TicketTransport::Failure::Timeout, "超时"},
        {paperOut.address(), true, "x", TicketTransport::Failure::PaperOut, "缺纸"},
        {QStringLiteral("no-such-printer.invalid"), true, "x", TicketTransport::Failure::HostNotFound, "找不到"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        TicketPrinterSettings s = printerAt(c.address);
        s.askStatus = c.askStatus;
        const auto r = TicketTransport(s, Quick).send(c.data, QStringLiteral("t"));
        // The enums are compared as ints so that a failure prints numbers.
        EXPECT_EQ(int(r.failure), int(c.failure));
        EXPECT_TRUE(r.message.contains(c.told)) << r.message.toStdString();
        EXPECT_TRUE(r.message.contains(QStringLiteral("请"))) << r.message.toStdString();
    }
    // The paper-out printer got its question and nothing else.
    EXPECT_EQ(paperOut.received(), EscPos::paperStatusRequest());
}

TEST(TicketTransportTest, aDeviceFileGetsTheBytesAndItsFailuresAreNamed)
{
    QTemporaryDir dir;
    TicketPrinterSettings s;
    s.kind = TicketPrinterSettings::Kind::Device;
    s.device = dir.filePath(QStringLiteral("lp0"));
    // An empty ordinary file is created at the path, so the write has a target.
    QFile(s.device).open(QIODevice::WriteOnly);
    const QByteArray kick = EscPos::init() + EscPos::drawerKick();
    ASSERT_TRUE(TicketPrinter(s, Quick).kickDrawer().ok());
    QFile written(s.device);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file receives only init and the drawer kick, with no paper question before them.
    EXPECT_EQ(written.readAll(), kick);
    // The kick reads back as ESC p on pin 0 with times 25 and 250.
    EXPECT_EQ(readEscPos(kick).commands, (QStringList{"init", "drawer 0 25 250"}));

    // The folder usb does not exist, so the path cannot be opened; the message must name the path.
    s.device = dir.filePath(QStringLiteral("usb/lp9"));
    auto r = TicketTransport(s, Quick).send("x", {});
    EXPECT_EQ(int(r.failure), int(TicketTransport::Failure::NoDevice));
    EXPECT_TRUE(r.message.contains(s.device));
    if (::geteuid() != 0) { // the superuser may write anything
        s.device = dir.filePath(QStringLiteral("locked"));
        QFile(s.device).open(QIODevice::WriteOnly);
        // With only owner read permission, opening for writing fails, and the message points to
        // the lp group.
        QFile::setPermissions(s.device, QFileDevice::ReadOwner);
        r = TicketTransport(s, Quick).send("x", {});
        EXPECT_EQ(int(r.failure), int(TicketTransport::Failure::Permission));
        EXPECT_TRUE(r.message.contains(QStringLiteral("lp 组")));
    }
}

// A USB printer as the program sees it: a character device (here a pseudo-terminal in raw
// mode) that answers the paper question with `answer`, or not at all when it is 0.
class DevicePrinter
{
public:
    // If openpty fails, the path stays empty, which the test rejects with ASSERT_FALSE.
    explicit DevicePrinter(char answer) : m_answer(answer)
    {
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        // Raw mode keeps the terminal from changing bytes, such as line feed into carriage return
        // and line feed, so what arrives can be compared byte for byte with what was sent.
        termios t{};
        ::tcgetattr(m_slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_slave, TCSANOW, &t);
        m_path = QString::fromLocal8Bit(name);
        m_reader = std::thread([this] {
            while (!m_stop) {
                // The 20 ms poll keeps the loop from blocking in read, so it sees m_stop soon
                // after it is set.
                pollfd p{m_master, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                char buffer[4096];
                const ssize_t n = ::read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    continue;
                // m_bytes is written only by this thread; received and the destructor join the
                // thread before m_bytes is read or the descriptors are closed.
                m_bytes.append(buffer, n);
                // The answer is sent only when the whole request lies within one read. A byte
                // written to the master appears as input on the device side.
                if (m_answer && QByteArray(buffer, n).contains(EscPos::paperStatusRequest()))
                    (void)!::write(m_master, &m_answer, 1);
            }
        });
    }
    ~DevicePrinter()
    {
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        ::close(m_slave);
        ::close(m_master);
    }
    QString path() const { return m_path; }
    // Waits 200 ms for bytes still on their way, then stops the reader; bytes written after that
    // are not recorded.
    QByteArray received()
    {
        QThread::msleep(200);
        m_stop = true;
        if (m_reader.joinable())
            m_reader.join();
        return m_bytes;
    }

private:
    char m_answer;
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::atomic<bool> m_stop = false;
    std::thread m_reader;
    QByteArray m_bytes;
};

TEST(TicketTransportTest, aDeviceThatAnswersIsAskedForPaperFirst)
{
    struct Case
    {
        const char* name;
        char answer;
        bool printed;
    };
    // A printer whose cable carries nothing back is printed to all the same.
    const Case cases[] = {{"paper in", '\x12', true}, {"paper out", '\x72', false}, {"no answer", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DevicePrinter printer(c.answer);
        ASSERT_FALSE(printer.path().isEmpty());
        TicketPrinterSettings s;
        s.kind = TicketPrinterSettings::Kind::Device;
        s.device = printer.path();
        // The ticket is built from the same device settings that it is sent with.
        const QByteArray ticket = TicketPrinter(s).ticketBytes(sampleTicket());
        const auto r = TicketTransport(s, Quick).send(ticket, QStringLiteral("t"));
        EXPECT_EQ(r.ok(), c.printed) << r.message.toStdString();
        if (!c.printed) {
            EXPECT_EQ(int(r.failure), int(TicketTransport::Failure::PaperOut));
            EXPECT_TRUE(r.message.contains(QStringLiteral("缺纸")));
        }
        // When out of paper, only the question arrives and the ticket is withheld.
        EXPECT_EQ(printer.received(), EscPos::paperStatusRequest() + (c.printed ? ticket : QByteArray()));
    }
}

TEST(TicketTransportTest, aMissingPrintQueueIsNamed)
{
    // A print service that is not there, in a folder of this test's own.
    QTemporaryDir dir;
    // The socket path does not exist, so the CUPS client has no server to reach and the queue
    // lookup fails.
    const QByteArray none = QFile::encodeName(dir.filePath(QStringLiteral("none.sock")));
    cupsSetServer(none.constData());
    TicketPrinterSettings s;
    s.kind = TicketPrinterSettings::Kind::Queue;
    s.queue = QStringLiteral("ticket");
    const auto r = TicketTransport(s, Quick).send("x", QStringLiteral("t"));
    // The default server is restored before the checks, so later tests use it whatever they find.
    cupsSetServer(nullptr);
    EXPECT_EQ(int(r.failure), int(TicketTransport::Failure::Queue));
    EXPECT_TRUE(r.message.contains(QStringLiteral("找不到打印队列“ticket”"))) << r.message.toStdString();
}

TEST(TicketTransportTest, aRawPrintQueuePassesTheTicketOnUntouched)
{
    // The variable names a folder holding cups.sock of a test scheduler; without it the test is
    // skipped.
    const QString cups = qEnvironmentVariable("TANDREL_TEST_CUPS");
    if (cups.isEmpty())
        GTEST_SKIP() << "TANDREL_TEST_CUPS is not set: no CUPS test scheduler";
    const QString sock = QDir(cups).filePath(QStringLiteral("cups.sock"));
    const QByteArray server = QFile::encodeName(sock);
    cupsSetServer(server.constData());
    // A raw queue of the test scheduler that hands its jobs to a test printer.
    TestPrinter printer;
    // The process id in the queue name keeps runs at the same time from meeting on one queue.
    const QString queue = QStringLiteral("ShopTestTicket%1").arg(QCoreApplication::applicationPid());
    ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"),
                                {QStringLiteral("-h"), sock, QStringLiteral("-p"), queue, QStringLiteral("-E"),
                                 QStringLiteral("-v"), QStringLiteral("socket://%1").arg(printer.address()),
                                 QStringLiteral("-m"), QStringLiteral("raw")}),
              0);
    EXPECT_TRUE(TicketTransport::queues().contains(queue));
    TicketPrinterSettings s;
    s.kind = TicketPrinterSettings::Kind::Queue;
    s.queue = queue;
    const TicketPrinter tp(s);
    const auto r = tp.print(sampleTicket());
    EXPECT_TRUE(r.ok()) << r.message.toStdString();
    // Through a queue no paper question is sent, so only the ticket arrives; the scheduler
    // delivers on its own time, hence the 20-second wait.
    EXPECT_EQ(printer.received(1, 20000), tp.ticketBytes(sampleTicket()));
    QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-h"), sock, QStringLiteral("-x"), queue});
    cupsSetServer(nullptr);
}

TEST(TicketPrinterTest, theDrawerOpensAfterASaleWithMoneyReceivedWhenAskedTo)
{
    struct Case
    {
        bool set;
        bool drawer;
        const char* received;
        bool opens;
    };
    // The drawer opens only with a printer set, openDrawer on and more than zero received: 0.01 is
    // enough, 0 is not.
    const Case cases[] = {{true, true, "0.01", true}, {true, true, "0", false}, {true, false, "10", false},
                          {false, true, "10", false}};
    for (const Case& c : cases) {
        TicketPrinterSettings s = printerAt(QStringLiteral("127.0.0.1"));
        if (!c.set)
            s.kind = TicketPrinterSettings::Kind::None;
        s.openDrawer = c.drawer;
        EXPECT_EQ(TicketPrinter(s).opensDrawerFor(dec(c.received)), c.opens) << c.received;
    }
    // By hand, the drawer is an administrator's: an operator's kick sends nothing.
    TestPrinter printer;
    Session operatorSession;
    // The current user's key differs from the administrator's, so this session is an operator's.
    operatorSession.CurrentUserKey = QStringLiteral("80abc");
    operatorSession.AdminKey = QStringLiteral("88xyz");
    const TicketPrinter tp(printerAt(printer.address()), Quick);
    EXPECT_EQ(tp.kickDrawerBy(operatorSession).message, QStringLiteral("权限不够  无法操作"));
    operatorSession.CurrentUserKey = operatorSession.AdminKey;
    ASSERT_TRUE(tp.kickDrawerBy(operatorSession).ok());
    EXPECT_EQ(printer.received(), EscPos::init() + EscPos::drawerKick());
    // A single connection shows that the refused operator kick sent nothing.
    EXPECT_EQ(printer.connections(), 1);
    // Out of paper, the drawer still opens.
    TestPrinter noPaper(TestPrinter::Behaviour::PaperOut);
    // No paper question comes before the kick, so a printer without paper still opens the drawer.
    ASSERT_TRUE(TicketPrinter(printerAt(noPaper.address()), Quick).kickDrawer().ok());
    EXPECT_EQ(noPaper.received(), EscPos::init() + EscPos::drawerKick());
}

TEST(TicketPrinterSettingsTest, storedInTheTillsSettingsFile)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("shd.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[terminal]\nname=收银台1\n");
    }
    // A file with only other sections reads as no printer set.
    EXPECT_FALSE(TicketPrinterSettings::read(ini).isSet());
    TicketPrinterSettings s = printerAt(QStringLiteral("192.168.1.50:9100"), 58, TicketPrinterSettings::Mode::Picture);
    s.openDrawer = true;
    ASSERT_TRUE(s.write(ini));
    const TicketPrinterSettings back = TicketPrinterSettings::read(ini);
    EXPECT_EQ(int(back.kind), int(TicketPrinterSettings::Kind::Network));
    EXPECT_EQ(back.address, s.address);
    // 58 mm paper gives 32 columns and 384 dots.
    EXPECT_EQ(back.columns(), 32);
    EXPECT_EQ(back.dots(), 384);
    EXPECT_EQ(int(back.mode), int(TicketPrinterSettings::Mode::Picture));
    EXPECT_TRUE(back.openDrawer);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Writing keeps the existing terminal section at the head of the file.
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).startsWith(QStringLiteral("[terminal]\nname=收银台1\n")));

    struct Case
    {
        const char* address;
        const char* host;
        int port; // 0: refused
    };
    // A missing port becomes 9100 and blanks are trimmed. IPv6 takes a port only inside brackets,
    // so a bare one is kept whole. Port 0, ports above 65535, text ports and an empty address are
    // refused.
    const Case cases[] = {{"192.168.1.50", "192.168.1.50", 9100}, {" printer.local:9101 ", "printer.local", 9101},
                          {"[::1]:9100", "::1", 9100},           {"fe80::1", "fe80::1", 9100},
                          {"host:0", "", 0},                     {"host:99999", "", 0},
                          {"host:abc", "", 0},                   {"", "", 0}};
    for (const Case& c : cases) {
        const auto hp = TicketPrinterSettings::parseAddress(QString::fromUtf8(c.address));
        EXPECT_EQ(hp.has_value(), c.port != 0) << c.address;
        if (hp && c.port) {
            EXPECT_EQ(hp->host, QString::fromUtf8(c.host));
            EXPECT_EQ(hp->port, c.port);
        }
    }
}
