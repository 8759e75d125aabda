/*
 * Builds the operator-facing texts of failures and refusals. connectionLost and lockedHere put a
 * fixed translated sentence first and the engine's text after a newline; adviceFor and detail
 * recognise those same sentences with startsWith and split the text back into the advice line and
 * the detail, so these sentence functions are the single source of that wording. commitUnknown's
 * sentence is recognised likewise and passed on unchanged, because whether anything was saved is
 * unknown. The check functions return a refusal text, or nullopt when the input is acceptable.
 */
#include "common/Messages.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/KeyFilter.h"
#include "common/Session.h"

namespace Messages {
namespace {

// Translates under the "Messages" context, since no Q_OBJECT class supplies tr here.
QString tr(const char* text)
{
    return QCoreApplication::translate("Messages", text);
}

} // namespace

QString shortened(const QString& text, qsizetype maxChars)
{
    // A text at or under the limit, or any limit under 8, comes back whole.
    if (text.size() <= maxChars || maxChars < 8)
        return text;
    const QString dots = QStringLiteral("……");
    // With the default 60: the two-character "……" leaves 58, so head 29 and tail 29 make a
    // 60-character result; if the 29th character is a high surrogate, head becomes 28 and the
    // result 59.
    const qsizetype keep = maxChars - dots.size();
    qsizetype head = keep / 2;
    qsizetype tail = keep - head;
    // Never cut a character in two.
    if (text.at(head - 1).isHighSurrogate())
        --head;
    // text.size() - tail is the first character kept from the end; a low surrogate there would
    // lose its high half, so it is dropped too.
    if (text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + dots + text.right(tail);
}

QString detailMarker()
{
    return QStringLiteral("\n\n") + tr("详细信息：");
}

bool isDiskFull(const QString& engineText)
{
    // Both phrases are matched case-insensitively anywhere in the text, so a message of either the
    // database engine or the system is caught.
    return engineText.contains(QLatin1String("disk is full"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive);
}

QString diskFullAdvice()
{
    return tr("磁盘空间已满。请删除不需要的文件，腾出空间后再试一次。");
}

namespace {

QString lostSentence()
{
    return tr("与数据库服务器的连接中断，请检查网络和服务器，然后再试。");
}

QString lockedHereSentence()
{
    return tr("本程序正在别的窗口里保存数据（例如导入清单），请等它完成后再试一次。");
}

QString unknownSentence()
{
    return tr("与数据库服务器的连接在保存这一步时中断，这一步是否已经保存，要等连接恢复后才能知道。");
}

} // namespace

QString connectionLost(const QString& serverAddress, const QString& engineText)
{
    // The server address stays on the first line, which adviceFor shows as advice, and the
    // engine's text starts after the first newline, which detail keeps.
    return lostSentence() + tr("（服务器：%1）").arg(serverAddress) + QLatin1Char('\n') + engineText;
}

QString lockedHere(const QString& engineText)
{
    return lockedHereSentence() + QLatin1Char('\n') + engineText;
}

QString serverNotAnswering(const QString& serverAddress, int seconds)
{
    return tr("数据库服务器在 %1 秒内没有响应，这一步已经停止，没有保存。与数据库服务器的连接会在服务器恢复后自动重新建立，"
              "请检查服务器，然后再试。")
               .arg(seconds)
        + tr("（服务器：%1）").arg(serverAddress);
}

QString commitUnknown(const QString& serverAddress)
{
    // The leading unknownSentence is what makes databaseError and notChanged pass this text on
    // unchanged.
    return unknownSentence() + tr("（服务器：%1）").arg(serverAddress) + QLatin1Char('\n')
        + tr("连接恢复后，请先查看这张单据是否已经存在，再决定是否重新录入。");
}

namespace {

// What helps when the engine refused for a cause the operator can do something about.
QString adviceFor(const QString& engineText)
{
    // The first line names the server; the engine's own text follows as the detail.
    if (engineText.startsWith(lostSentence()) || engineText.startsWith(lockedHereSentence()))
        return engineText.section(QLatin1Char('\n'), 0, 0);
    // A full disk is recognised before the lock phrases and gets its own advice.
    if (isDiskFull(engineText))
        return diskFullAdvice();
    // Either phrase means another holder of the database, so the advice is to wait rather than to
    // restore.
    if (engineText.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive))
        return tr("数据库正被另一个程序占用（例如另一台电脑上的本程序），请稍等片刻再试一次。");
    // An empty result means no particular advice; each caller chooses its own fallback.
    return {};
}

QString detail(const QString& engineText)
{
    // For the two recognised sentences the first line is already shown as advice, so the detail
    // keeps everything after the first newline.
    const QString engine = engineText.startsWith(lostSentence()) || engineText.startsWith(lockedHereSentence())
                               ? engineText.section(QLatin1Char('\n'), 1)
                               : engineText;
    // simplified() turns newlines and runs of blanks into single spaces, so the detail is one line
    // of at most 400 characters.
    return detailMarker() + shortened(engine.simplified(), 400);
}

} // namespace

QString databaseError(const QString& what, const QString& engineText)
{
    // Whether it was saved is not known yet: "nothing saved" would be a guess.
    if (engineText.startsWith(unknownSentence()))
        return what + QLatin1Char('\n') + engineText;
    // Restoring a backup helps neither a full disk nor a database another program holds.
    QString advice = adviceFor(engineText);
    if (advice.isEmpty())
        advice = tr("请再试一次；仍然不行时，请关闭程序后重新打开，必要时从备份恢复数据。");
    // The result reads: what failed, "nothing was saved", the advice, then the marker and the
    // engine's text.
    return what + QLatin1Char('\n') + tr("这一步什么也没有保存。") + QLatin1Char('\n') + advice + detail(engineText);
}

QString notChanged(const QString& what, const QString& engineText)
{
    if (engineText.startsWith(unknownSentence()))
        return engineText;
    const QString advice = adviceFor(engineText);
    // Without advice the marker's two newlines follow `what` directly.
    return advice.isEmpty() ? what + detail(engineText) : what + QLatin1Char('\n') + advice + detail(engineText);
}

bool isValidText(const QString& text)
{
    // An unpaired surrogate, half of a character, makes the text invalid.
    return QStringView(text).isValidUtf16();
}

std::optional<QString> invalidTextRefusal(std::initializer_list<QString> texts)
{
    // Stops at the first invalid text; the refusal is the same whichever text it was.
    for (const QString& t : texts)
        if (!isValidText(t))
            return tr("输入的文字中有无法识别的字符（可能是粘贴进来的），什么也没有保存。请删除这些文字后重新输入。");
    return std::nullopt;
}

std::optional<QString> nameProblem(const QString& name)
{
    // Other_Control takes in tab, line breaks, ESC and NUL alike, each checked as one QChar.
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return tr("名称里有控制字符（例如 ESC、NUL 或换行），不能保存。请删除后重新输入。");
    return std::nullopt;
}

std::optional<QString> nameProblem(std::initializer_list<QString> names)
{
    for (const QString& n : names)
        if (auto problem = nameProblem(n))
            return problem;
    return std::nullopt;
}

std::optional<QString> numberProblem(const QString& text)
{
    // Typed numbers beyond this are refused: no shop sells a billion of anything.
    static const Decimal largest = Decimal::fromInt(1'000'000'000);
    // Blanks around the number are allowed; only the trimmed text is judged.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The character check refuses the minus sign and the comma, so a negative or grouped number
    // never gets further.
    if (!isNumericText(t))
        return tr("不能输入字符，只能输入数字。");
    // Checked before parsing, so a very long digit string is reported as too large, not as a bad
    // format.
    if (!valIsInRange(t))
        return tr("数字太大，请重新输入。");
    const auto value = Decimal::parse(t);
    // A text made only of digits and points can still fail to parse, such as "1.2.3".
    if (!value)
        return tr("数字格式不对，请重新输入。");
    // The limit is exclusive: 999999999.99 passes and 1000000000 is refused.
    if (value->abs() >= largest)
        return tr("数字太大，请重新输入。");
    return std::nullopt;
}

std::optional<QString> numberProblem(const QString& text, NumberKind kind)
{
    if (auto problem = numberProblem(text))
        return problem;
    if (kind == NumberKind::Plain)
        return std::nullopt;
    // Trimmed again, because this overload is handed the untrimmed text.
    QStringView t = QStringView(text).trimmed();
    const qsizetype point = t.indexOf(u'.');
    if (point < 0)
        return std::nullopt;
    QStringView decimals = t.mid(point + 1);
    // Trailing zeros are stripped: "12.500" leaves "5", one decimal, and passes as money, while
    // "0.125" keeps three and is refused.
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (kind == NumberKind::Money && decimals.size() > 2)
        return tr("金额只能精确到分（最多两位小数），请重新输入。");
    // The quantity limit is Decimal::Decimals, the number of decimals the store keeps.
    if (kind == NumberKind::Quantity && decimals.size() > Decimal::Decimals)
        return tr("数量最多只能有六位小数，请重新输入。");
    return std::nullopt;
}

std::optional<QString> administratorOnly(const Session& session)
{
    if (session.isAdministrator())
        return std::nullopt;
    return tr("权限不够  无法操作");
}

} // namespace Messages
