// The one reader and writer of layout-XML attributes: every encoding, default and edge case
// in tables.

#include <QtTest/QtTest>
#include <QtXml/QDomDocument>

#include "KpVarnLayoutElement.h"

using fun_040904::KpVarnLayoutElement;

namespace {

// An element "e" with the attributes of the text (e.g. R"(x="1" y="2")") in a document that
// stays alive as long as the element.
KpVarnLayoutElement element(const QString& attributes, const QString& children = QString())
{
    // QDomDocument copies share one tree, so the copy in this list keeps the nodes alive after the
    // local variable is gone. The list only grows, until the program ends, which is fine for small
    // fixtures.
    static QList<QDomDocument> keep;
    QDomDocument document;
    const QString text = QStringLiteral("<root><e %1>%2</e></root>").arg(attributes, children);
    // A typing error in a table row would otherwise give a null element, whose readers return
    // their defaults, and some rows would then pass for the wrong reason. Stopping the program
    // makes the mistake visible.
    if (!document.setContent(text))
        qFatal("bad fixture %s", qPrintable(text));
    keep << document;
    return KpVarnLayoutElement(document.documentElement().firstChildElement());
}

} // namespace

// There is no shared fixture: each test builds its elements through element() or from a document
// of its own, so the tests can run in any order. The tables describe reading, and the tests
// without a table mostly cover writing and the handling of nodes.
class TestVarnLayoutElement : public QObject
{
    Q_OBJECT

private slots:
    void readers_data();
    void readers();
    void reals_data();
    void reals();
    void colours_data();
    void colours();
    void fonts();
    void matrices_data();
    void matrices();
    void positions_data();
    void positions();
    void writersLeaveDefaultsOut();
    void writersRoundTrip();
    void lists();
    void documentVersion_data();
    void documentVersion();
    void nullElement();
    void children();
};

// Every reader of text-valued attributes, as "reader|argument" -> answer.
void TestVarnLayoutElement::readers_data()
{
    // Every answer is compared as text, which lets readers with different return types share one
    // table. Booleans appear as 0 or 1, sizes as "WxH" and lists joined with commas.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("expected");

    // The default decides which word counts. With default true only "false" in any case switches
    // off, so "no" still reads as true. With default false only "true" switches on, so "yes" still
    // reads as false.
    QTest::newRow("bool default true, FALSE") << R"(a="FALSE")" << "bool:a:1" << "0";
    QTest::newRow("bool default true, no") << R"(a="no")" << "bool:a:1" << "1";
    QTest::newRow("bool default false, True") << R"(a="True")" << "bool:a:0" << "1";
    QTest::newRow("bool default false, yes") << R"(a="yes")" << "bool:a:0" << "0";
    QTest::newRow("bool absent keeps default") << "" << "bool:a:1" << "1";
    QTest::newRow("int") << R"(n="42")" << "int:n:7" << "42";
    QTest::newRow("int absent") << "" << "int:n:7" << "7";
    // An attribute that is present but unreadable gives 0. The default of 7 is for an absent
    // attribute only.
    QTest::newRow("int not a number") << R"(n="x1")" << "int:n:7" << "0";
    QTest::newRow("ID absent") << "" << "ID" << "0";
    QTest::newRow("fixed_on_page") << R"(fixed_on_page="2")" << "fixedOnPage" << "2";
    QTest::newRow("background") << R"(background="TRUE")" << "isBackground" << "1";
    QTest::newRow("transposed absent") << "" << "isTransposed" << "0";
    QTest::newRow("removable default") << "" << "isRemovable:0" << "0";
    QTest::newRow("allow_edit false") << R"(allow_edit="false")" << "allowEdit:1" << "0";
    QTest::newRow("can_edit_frame") << R"(can_edit_frame="true")" << "canEditFrame:0" << "1";
    QTest::newRow("role") << R"(role="img")" << "role" << "img";
    QTest::newRow("layout_type") << R"(layout_type="cover")" << "layoutType" << "cover";
    QTest::newRow("restrictions lower case")
        << R"(restrictions="Move  RESIZE")" << "restrictions" << "move,,resize";
    QTest::newRow("restrictions absent") << "" << "restrictions" << "";
    // Two blanks enclose an empty piece, and it is kept as ID 0 instead of being skipped. The
    // restrictions reader likewise keeps an empty entry between two blanks.
    QTest::newRow("pageIDs with two blanks") << R"(pageIDs="1  3")" << "pageIDs" << "1,0,3";
    // An empty attribute gives an empty list, not a list with the single ID 0 that splitting an
    // empty text could suggest.
    QTest::newRow("pageIDs empty") << R"(pageIDs="")" << "pageIDs" << "";
    QTest::newRow("align centre top") << R"(halign="Center" valign="top")" << "align"
                                      << QString::number(int(Qt::AlignHCenter | Qt::AlignTop));
    // Only the first letter is looked at, so "rechts" counts as right. An unknown letter such as
    // "x" sets no flag at all.
    QTest::newRow("align by first letter")
        << R"(halign="rechts" valign="bottom")" << "align"
        << QString::number(int(Qt::AlignRight | Qt::AlignBottom));
    QTest::newRow("align unknown") << R"(halign="x")" << "align" << "0";
    QTest::newRow("page align") << R"(page_halign="L" page_valign="C")" << "pageAlign"
                                << QString::number(int(Qt::AlignLeft | Qt::AlignVCenter));
    // The two size readers treat a lone number differently. page_size gives up and returns the
    // invalid size -1 x -1, while pagegroup_size uses the number for both sides, so "210" becomes
    // 210 x 210.
    QTest::newRow("page size one number") << R"(page_size="200")" << "pageSize" << "-1x-1";
    QTest::newRow("page size") << R"(page_size="200 100")" << "pageSize" << "200x100";
    QTest::newRow("page-group size one number") << R"(pagegroup_size="210")" << "pageGroupSize"
                                                << "210x210";
    QTest::newRow("page-group size absent") << "" << "pageGroupSize" << "0x0";
    // A piece that is no number becomes 0 and the other one still counts, so "a 5" reads as 0 x 5.
    QTest::newRow("page-group size no number") << R"(pagegroup_size="a 5")" << "pageGroupSize"
                                               << "0x5";
    QTest::newRow("rotate absent") << "" << "rotate" << "0";
    QTest::newRow("max size") << R"(max_width="3" max_height="4.5")" << "maxSize" << "3x4.5";
}

void TestVarnLayoutElement::readers()
{
    QFETCH(QString, attributes);
    QFETCH(QString, reader);
    QFETCH(QString, expected);
    const KpVarnLayoutElement e = element(attributes);
    // The first part names the reader. For "bool" and "int" the attribute name and the default
    // follow, as in "int:n:7". For isRemovable, allowEdit and canEditFrame the second part is the
    // default itself.
    const QStringList parts = reader.split(QLatin1Char(':'));
    auto sizeText = [](const QSizeF& s) {
        return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
    };
    // A new reader needs a branch in this chain as well as its table rows. A name without a branch
    // ends in QFAIL, so a misspelt row cannot pass unnoticed.
    QString answer;
    if (parts[0] == QLatin1String("bool"))
        answer = QString::number(e.attributeToBool(parts[1], parts[2] == QLatin1String("1")));
    else if (parts[0] == QLatin1String("int"))
        answer = QString::number(e.attributeToInt(parts[1], parts[2].toInt()));
    else if (parts[0] == QLatin1String("ID"))
        answer = QString::number(e.ID());
    else if (parts[0] == QLatin1String("fixedOnPage"))
        answer = QString::number(e.fixedOnPage());
    else if (parts[0] == QLatin1String("isBackground"))
        answer = QString::number(e.isBackground());
    else if (parts[0] == QLatin1String("isTransposed"))
        answer = QString::number(e.isTransposed());
    else if (parts[0] == QLatin1String("isRemovable"))
        answer = QString::number(e.isRemovable(parts[1] == QLatin1String("1")));
    else if (parts[0] == QLatin1String("allowEdit"))
        answer = QString::number(e.allowEdit(parts[1] == QLatin1String("1")));
    else if (parts[0] == QLatin1String("canEditFrame"))
        answer = QString::number(e.canEditFrame(parts[1] == QLatin1String("1")));
    else if (parts[0] == QLatin1String("role"))
        answer = e.role();
    else if (parts[0] == QLatin1String("layoutType"))
        answer = e.layoutType();
    else if (parts[0] == QLatin1String("restrictions"))
        answer = e.restrictions().join(QLatin1Char(','));
    else if (parts[0] == QLatin1String("pageIDs")) {
        // The IDs are turned into text one by one, so an ID of 0 stays visible as "0" between the
        // commas.
        QStringList ids;
        for (int id : e.pageIDs())
            ids << QString::number(id);
        answer = ids.join(QLatin1Char(','));
    } else if (parts[0] == QLatin1String("align"))
        answer = QString::number(int(e.align()));
    else if (parts[0] == QLatin1String("pageAlign"))
        answer = QString::number(int(e.pageAlign()));
    else if (parts[0] == QLatin1String("pageSize"))
        answer = sizeText(e.pageSize());
    else if (parts[0] == QLatin1String("pageGroupSize"))
        answer = sizeText(e.pageGroupSize());
    else if (parts[0] == QLatin1String("rotate"))
        answer = QString::number(e.rotate());
    else if (parts[0] == QLatin1String("maxSize"))
        answer = sizeText(e.maxSize());
    else
        QFAIL("unknown reader");
    QCOMPARE(answer, expected);
}

void TestVarnLayoutElement::reals_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<double>("defaultValue");
    QTest::addColumn<double>("expected");
    // Marks the rows that must produce a warning. The comma decimal is not one of them, because
    // its second attempt succeeds.
    QTest::addColumn<bool>("warns");

    QTest::newRow("plain") << R"(x="12.5")" << 0.0 << 12.5 << false;
    // Even a default passes through the short text form with six significant digits, so 1.23456789
    // comes back as 1.23457. Callers cannot expect their exact default.
    QTest::newRow("absent rounds the default") << "" << 1.23456789 << 1.23457 << false;
    QTest::newRow("comma decimal retried") << R"(x="2,5")" << 0.0 << 2.5 << false;
    // As with integers, unreadable text gives 0 and not the default of 7, but here a warning is
    // logged too.
    QTest::newRow("letters give 0 not the default") << R"(x="abc")" << 7.0 << 0.0 << true;
    QTest::newRow("exponent") << R"(x="1e+07")" << 0.0 << 1e7 << false;
}

void TestVarnLayoutElement::reals()
{
    QFETCH(QString, attributes);
    QFETCH(double, defaultValue);
    QFETCH(double, expected);
    QFETCH(bool, warns);
    // The expected message has to be announced before the call that logs it. QTest then also fails
    // the row if the warning never comes, so this checks the warning and does not merely silence
    // it.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("attributeToReal.*Error parsing "
                                                               "attribute.*x.*abc.* in Element")));
    QCOMPARE(element(attributes).x(defaultValue), expected);
}

void TestVarnLayoutElement::colours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("expected");

    // Eight digits are read as alpha, red, green, blue, so the leading 80 is an alpha of 128. With
    // six digits there is no alpha and the colour is opaque.
    QTest::newRow("eight digits") << "8000ff00" << QColor(0, 255, 0, 128);
    QTest::newRow("eight digits transparent") << "00ff0000" << QColor(255, 0, 0, 0);
    QTest::newRow("six digits opaque") << "00ff00" << QColor(0, 255, 0, 255);
    // This is not the short web notation. The text is read as the number 0xf0 = 240, which fills
    // only the lowest byte and gives a blue of 240 instead of a pure green.
    QTest::newRow("three digits as RGB number") << "0f0" << QColor(0, 0, 0xf0, 255);
    // Unreadable text counts as the number 0, and its length still decides about alpha. Eight
    // characters take alpha from the number and give full transparency, while any other length
    // gives opaque black.
    QTest::newRow("not hex, eight") << "zzzzzzzz" << QColor(0, 0, 0, 0);
    QTest::newRow("not hex, other") << "zz" << QColor(0, 0, 0, 255);
}

void TestVarnLayoutElement::colours()
{
    QFETCH(QString, text);
    QFETCH(QColor, expected);
    // White is the default because no row expects it, so a reader that wrongly fell back to its
    // default would fail every row. The comparison uses rgba(), that is, the four 8-bit channels.
    const QColor read = element(QStringLiteral("c=\"%1\"").arg(text)).color(Qt::white, "c");
    QCOMPARE(read.rgba(), expected.rgba());
    // Absent: the default.
    QCOMPARE(element(QString()).color(QColor(1, 2, 3, 4), "c").rgba(), QColor(1, 2, 3, 4).rgba());
}

void TestVarnLayoutElement::fonts()
{
    // The start font is bold on purpose: it shows that a bold attribute which is present but not
    // exactly "true" takes the weight back to normal, while an absent one leaves it bold.
    QFont start(QStringLiteral("Helvetica"));
    start.setPointSizeF(11);
    start.setWeight(QFont::Bold);
    // Mixed-case True is not bold for the font reader (the comparison is exact) ...
    KpVarnLayoutElement e = element(R"(font="Times" bold="True" italic="true" size="14.5")");
    QFont font = e.font(start);
    QCOMPARE(font.family(), QStringLiteral("Times"));
    QCOMPARE(font.weight(), QFont::Normal);
    QCOMPARE(font.style(), QFont::StyleItalic);
    QCOMPARE(font.pointSizeF(), 14.5);
    // ... though the general reader says true.
    QVERIFY(e.attributeToBool("bold", false));
    // Absent attributes keep the starting font.
    font = element(QString()).font(start);
    QCOMPARE(font.family(), QStringLiteral("Helvetica"));
    QCOMPARE(font.weight(), QFont::Bold);
    QCOMPARE(font.pointSizeF(), 11.0);
    // Writing: bold above normal weight, in this order.
    KpVarnLayoutElement w = element(QString());
    // DemiBold is heavier than normal, so it is written as bold="true". The attribute has no room
    // for the exact weight.
    QFont demi(QStringLiteral("Arial"));
    demi.setWeight(QFont::DemiBold);
    demi.setPointSizeF(9.25);
    w.setFont(demi);
    QCOMPARE(w.attribute("bold"), QStringLiteral("true"));
    QCOMPARE(w.attribute("italic"), QStringLiteral("false"));
    QCOMPARE(w.attribute("size"), QStringLiteral("9.25"));
}

void TestVarnLayoutElement::matrices_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QTransform>("expected");

    // The pieces stand in the order m11, m12, m21, m22, dx, dy. With four of them the translation
    // is zero.
    QTest::newRow("four pieces, no translation") << R"(matrix="2 0 0 3")" << QTransform(2, 0, 0, 3, 0, 0);
    QTest::newRow("four pieces identity") << R"(matrix="1 0 0 1")" << QTransform();
    QTest::newRow("six pieces") << R"(matrix="0 1 -1 0 5 6")" << QTransform(0, 1, -1, 0, 5, 6);
    QTest::newRow("extra pieces ignored") << R"(matrix="1 0 0 1 5 6 7")" << QTransform(1, 0, 0, 1, 5, 6);
    // The determinant is 0 * 0 - 0 * 0 = 0, so the matrix cannot be inverted. It is replaced as a
    // whole, and its translation of 5, 5 is dropped as well.
    QTest::newRow("singular gives identity") << R"(matrix="0 0 0 0 5 5")" << QTransform();
    // The determinant is -1, negative but not zero, so a test for "greater than 0" would wrongly
    // discard mirrored objects.
    QTest::newRow("mirrored kept") << R"(matrix="-1 0 0 1 0 0")" << QTransform(-1, 0, 0, 1, 0, 0);
    // Fewer than four pieces count as no matrix at all, and the rotate attribute is used just as
    // if the matrix were absent.
    QTest::newRow("three pieces fall back to rotate")
        << R"(matrix="1 0 0" rotate="90")" << QTransform().rotate(90);
    QTest::newRow("absent, rotate") << R"(rotate="90")" << QTransform().rotate(90);
    QTest::newRow("absent") << "" << QTransform();
    // The unreadable piece becomes 0 and the others keep their places, so one bad number does not
    // discard the matrix.
    QTest::newRow("piece not a number") << R"(matrix="2 x 0 2 1 1")" << QTransform(2, 0, 0, 2, 1, 1);
}

void TestVarnLayoutElement::matrices()
{
    QFETCH(QString, attributes);
    QFETCH(QTransform, expected);
    const QTransform m = element(attributes).matrix();
    // The comparison is approximate because a rotation is computed from an angle. The message
    // lists all six values, since a failed QVERIFY2 does not print the operands itself.
    QVERIFY2(qFuzzyCompare(m, expected), qPrintable(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                                        .arg(m.m11()).arg(m.m12()).arg(m.m21())
                                                        .arg(m.m22()).arg(m.dx()).arg(m.dy())));
}

void TestVarnLayoutElement::positions_data()
{
    QTest::addColumn<QString>("attributes");
    // The two columns separate the two steps. posTopLeft() settles the point from x, y, the page
    // alignment and the old rotation, and pos() then moves it by the element's own halign and
    // valign.
    QTest::addColumn<QPointF>("topLeft");
    QTest::addColumn<QPointF>("aligned");

    // Without any alignment or rotation both readers return the plain coordinates.
    QTest::newRow("x and y") << R"(x="3" y="4")" << QPointF(3, 4) << QPointF(3, 4);
    // The centre is (5, 10), and the corner lies at (-5, -10) from it. A turn by 90 degrees takes
    // that to (10, -5), so the corner ends at (15, 5).
    QTest::newRow("old rotate about the centre")
        << R"(x="0" y="0" width="10" height="20" rotate="90")" << QPointF(15, 5) << QPointF(15, 5);
    // When a matrix is present it already carries the rotation. Turning the corner about the
    // centre as well would apply it twice, so x and y stay as stored.
    QTest::newRow("rotate with matrix stays")
        << R"(x="1" y="2" width="10" height="20" rotate="90" matrix="0 1 -1 0 0 0")"
        << QPointF(1, 2) << QPointF(1, 2);
    // The missing x is replaced by the page's right edge, taken from the first number of
    // page_size.
    QTest::newRow("page right without x")
        << R"(y="0" page_halign="right" page_size="200 100" matrix="1 0 0 1 0 0")"
        << QPointF(200, 0) << QPointF(200, 0);
    // The two alignments add up: page_halign puts the point at 200, and halign then subtracts the
    // width, 200 - 50 = 150. Only pos() shows the second step.
    QTest::newRow("page right and halign right")
        << R"(y="0" page_halign="right" page_size="200 100" halign="right" width="50" matrix="1 0 0 1 0 0")"
        << QPointF(200, 0) << QPointF(150, 0);
    QTest::newRow("page centre both")
        << R"(page_halign="c" page_valign="c" page_size="200 100" matrix="1 0 0 1 0 0")"
        << QPointF(100, 50) << QPointF(100, 50);
    // Centre takes off half the width, 100 - 40 / 2 = 80, and bottom takes off the whole height,
    // 100 - 10 = 90.
    QTest::newRow("valign bottom, halign centre")
        << R"(x="100" y="100" width="40" height="10" halign="center" valign="bottom")"
        << QPointF(100, 100) << QPointF(80, 90);
}

void TestVarnLayoutElement::positions()
{
    QFETCH(QString, attributes);
    QFETCH(QPointF, topLeft);
    QFETCH(QPointF, aligned);
    const KpVarnLayoutElement e = element(attributes);
    const QPointF readTopLeft = e.posTopLeft();
    const QPointF readAligned = e.pos();
    // A fixed tolerance is used because several expected coordinates are 0, where a relative
    // comparison is of little use, and the rotated row carries rounding errors.
    QVERIFY2(qAbs(readTopLeft.x() - topLeft.x()) < 1e-9 && qAbs(readTopLeft.y() - topLeft.y()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(readTopLeft.x()).arg(readTopLeft.y())));
    QVERIFY2(qAbs(readAligned.x() - aligned.x()) < 1e-9 && qAbs(readAligned.y() - aligned.y()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2").arg(readAligned.x()).arg(readAligned.y())));
}

void TestVarnLayoutElement::writersLeaveDefaultsOut()
{
    // One element collects all the calls, so a single count of 0 proves that none of the writers
    // left an attribute behind.
    KpVarnLayoutElement e = element(QString());
    e.setAllowEdit(true, true);
    e.setBackground(false);
    e.setFixedOnPage(0);
    e.setMatrix(QTransform());
    e.setPageSize(QSizeF(0, 0));
    // Justify is neither left, right nor centre and says nothing about the vertical direction, so
    // neither halign nor valign is written.
    e.setAlign(Qt::AlignJustify);
    QCOMPARE(e.attributes().count(), 0);

    // The arguments after the name are the value and its default. When they are equal nothing is
    // added to an element without the attribute.
    e.setAttibuteIfNeeded("flag", true, true, false);
    QVERIFY(!e.hasAttribute("flag"));
    e.setAttribute("flag", "true");
    // With the last argument true, an attribute that is already there is removed once the value
    // equals the default. Otherwise the old text would remain in the element.
    e.setAttibuteIfNeeded("flag", true, true, true);
    QVERIFY(!e.hasAttribute("flag"));
    e.setAttibuteIfNeeded("flag", false, true, true);
    QCOMPARE(e.attribute("flag"), QStringLiteral("false"));

    // Writers that always write.
    e.setRemovable(true);
    e.setTransposed(false);
    // The same writer stayed silent above for the value true. It writes as soon as the value
    // differs from the default given as its second argument.
    e.setAllowEdit(false, true);
    QCOMPARE(e.attribute("removable"), QStringLiteral("true"));
    QCOMPARE(e.attribute("transposed"), QStringLiteral("false"));
    QCOMPARE(e.attribute("allow_edit"), QStringLiteral("false"));
}

void TestVarnLayoutElement::writersRoundTrip()
{
    KpVarnLayoutElement e = element(QString());
    e.setPos(QPointF(1.5, -2.25));
    // The width has nine significant digits on purpose. It must come back unchanged below, which
    // the six-digit form of shortReal() could not do.
    e.setSize(QSizeF(123.456789, 0.1));
    e.setMatrix(QTransform(0.5, 0.25, -0.25, 0.5, 10, 20));
    e.setPageSize(QSizeF(210, 297));
    e.setPageGroupSize(QSizeF(420.5, 297));
    e.setAlign(Qt::AlignRight | Qt::AlignVCenter);
    e.setPageIDs({4, 5});
    e.setID(7);
    // An opaque colour is written with its alpha too, as "ff010203", so the reader meets the
    // eight-digit form and needs no special case.
    e.setColor(QColor(1, 2, 3), "bg");
    e.setColor(QColor(0x10, 0x20, 0x30, 0x40), "fg");
    // The attribute texts are checked as well as the values read back. A reader and a writer that
    // changed their format together would still agree with each other but not with stored layouts.
    QCOMPARE(e.attribute("matrix"), QStringLiteral("0.5 0.25 -0.25 0.5 10 20"));
    QCOMPARE(e.attribute("page_size"), QStringLiteral("210 297"));
    QCOMPARE(e.attribute("pagegroup_size"), QStringLiteral("420.5 297"));
    QCOMPARE(e.attribute("halign"), QStringLiteral("right"));
    QCOMPARE(e.attribute("valign"), QStringLiteral("center"));
    QCOMPARE(e.attribute("pageIDs"), QStringLiteral("4 5"));
    QCOMPARE(e.attribute("bg"), QStringLiteral("ff010203"));
    QCOMPARE(e.attribute("fg"), QStringLiteral("40102030"));
    // Reals in the DOM form read back to the same value.
    QCOMPARE(e.x(0), 1.5);
    QCOMPARE(e.y(0), -2.25);
    QCOMPARE(e.width(), 123.456789);
    QCOMPARE(e.matrix(), QTransform(0.5, 0.25, -0.25, 0.5, 10, 20));
    QCOMPARE(e.color(Qt::white, "fg").rgba(), QColor(0x10, 0x20, 0x30, 0x40).rgba());
    // The short form keeps six significant digits and switches to an exponent for large numbers.
    // The table in reals_data() has a row with 1e+07 because the reader must accept that form.
    QCOMPARE(KpVarnLayoutElement::shortReal(1234.5678), QStringLiteral("1234.57"));
    QCOMPARE(KpVarnLayoutElement::shortReal(1e7), QStringLiteral("1e+07"));
}

void TestVarnLayoutElement::lists()
{
    KpVarnLayoutElement e = element(QString());
    // An empty list is written as an empty attribute and not left out, unlike the defaults in
    // writersLeaveDefaultsOut(). Reading it gives an empty list again.
    e.setPageIDs({});
    QVERIFY(e.hasAttribute("pageIDs"));
    QVERIFY(e.pageIDs().isEmpty());
}

void TestVarnLayoutElement::documentVersion_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("expected");

    // A missing ID and a missing protocol_version element both count as version 1000000, so
    // layouts that do not name a version are still given a definite one.
    QTest::newRow("without ID") << "<r><protocol_version/><e/></r>" << 1000000;
    // The leading zero has no meaning: the text is read as a decimal number, which gives 2000000.
    QTest::newRow("with ID") << R"(<r><protocol_version ID="02000000"/><e/></r>)" << 2000000;
    QTest::newRow("without element") << "<r><e/></r>" << 1000000;
}

void TestVarnLayoutElement::documentVersion()
{
    QFETCH(QString, document);
    QFETCH(int, expected);
    QDomDocument d;
    QVERIFY(d.setContent(document));
    // The version is asked of the child "e" although it is stored in a neighbouring element. Any
    // element can therefore answer for its whole document.
    QCOMPARE(KpVarnLayoutElement(d.documentElement().firstChildElement("e")).documentVersion(),
             expected);
}

void TestVarnLayoutElement::nullElement()
{
    // A default-constructed element stands for no node. Readers return the default they are given,
    // and writers do nothing, so callers can go on without checking for null first.
    KpVarnLayoutElement e;
    QCOMPARE(e.x(3.0), 3.0);
    QCOMPARE(e.isRemovable(true), true);
    // Without a document the version is 0, which differs from the 1000000 of a document that names
    // none.
    QCOMPARE(e.documentVersion(), 0);
    QVERIFY(e.appendNewChild("x").isNull());
    e.setX(5);
    e.setText("t");
    // Neither of the writers above may create a node, so the element must still be null after
    // them.
    QVERIFY(e.isNull());
}

void TestVarnLayoutElement::children()
{
    // Two children share the name "a" and differ in n, which shows which of them a lookup or a
    // removal picks.
    KpVarnLayoutElement e = element(QString(), QStringLiteral("<a n=\"1\"/><b/><a n=\"2\"/>"));
    QCOMPARE(e.child("a").attribute("n"), QStringLiteral("1"));
    QVERIFY(e.child("c").isNull());
    // The second argument asks for the child to be created if it is missing. The plain lookup on
    // the next line then finds it, so the new node really was added to the element.
    QVERIFY(!e.child("c", true).isNull());
    QVERIFY(!e.child("c").isNull());
    // Only the first match is removed, and the second "a" moves up to be found next. The result
    // tells whether there was something to remove.
    QVERIFY(e.removeChildElement("a"));
    QCOMPARE(e.child("a").attribute("n"), QStringLiteral("2"));
    QVERIFY(!e.removeChildElement("z"));
    // Copies share the node.
    KpVarnLayoutElement copy = e;
    // A copy is a second handle on the same node and not a snapshot, so a change made through
    // either one is seen by both.
    copy.setID(9);
    QCOMPARE(e.ID(), 9);
}

QTEST_MAIN(TestVarnLayoutElement)
#include "tst_KpVarnLayoutElement.moc"
