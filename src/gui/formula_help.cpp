/*
 * Builds the help page from fixed HTML and two generated tables, and shows it in a window whose
 * example names can be clicked. FormulaLanguageHtml joins the fixed text with a row for each
 * message of the core and a row for each entry of Examples. A link carries only the entry's index;
 * TFormulaHelp checks it and passes it on through ExampleChosen, and WithExample turns an entry
 * into texts for the panel. The index means the same entry throughout because the links and
 * FormulaExamples() use the one table. The About box stands apart from this.
 */
#include "gui/formula_help.h"

#include <QMessageBox>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/messages.h"
#include "core/text_encoding.h"
#include "gui/message_box.h"

namespace {

// Each fits the default world window at the default angles and distance.
constexpr TFormulaExample Examples[] = {
    {"Sphere", "5*cos(r)*cos(s)", "5*sin(r)*cos(s)", "5*sin(s)", "0", "6.28", "-1.57", "1.57",
     "Shading: Smooth"},
    {"Torus", "(6+2*cos(s))*cos(r)", "(6+2*cos(s))*sin(r)", "2*sin(s)", "0", "6.28", "0", "6.28",
     "Colour: By z, Magma"},
    {"Saddle", "r", "s", "(r*r-s*s)/5", "-5", "5", "-5", "5", "Colour: By z"},
    {"Ripple", "r*cos(s)", "r*sin(s)", "2*sin(r)", "0", "8", "0", "6.28", "Colour: By z, Plasma"},
    {"Helicoid", "r*cos(s)", "r*sin(s)", "s/2-2", "0", "5", "0", "12.56", "Colour: By s"},
};

// The language, operator by operator, and the head of the messages' table.
constexpr char LanguageHtml[] = R"(
<h2>The formula language</h2>
<p>Each formula is worked out for the current r and s at every corner of the
mesh. Case does not matter: <code>sin(r)</code> and <code>SIN(R)</code> are the same.</p>

<h3>Operators, from the tightest</h3>
<ol>
<li><code>^</code> power, worked from the left: <code>2^3^2</code> is 64</li>
<li>functions applied to what follows them: <code>sinr^2</code> is sin(r&sup2;)</li>
<li><code>*</code> and <code>/</code></li>
<li>a minus sign at the start or right after <code>(</code>: <code>-r^2</code> is -(r&sup2;)</li>
<li><code>+</code> and <code>-</code></li>
</ol>
<p>Parentheses group as usual. Blanks are not skipped: <code>sin r</code> is not the sine of r.
A minus sign after another operator is not a sign: write <code>2^(-1)</code>, not <code>2^-1</code>.
A whole exponent is repeated multiplication (<code>0^0</code> is 1); another exponent
gives e<sup>y ln x</sup> for x &gt; 0 and 1 otherwise.</p>

<h3>Functions</h3>
<p><code>SIN COS TAN ARCTAN ARCSIN ARCCOS EXP LN SQR</code> (square) <code>SQRT ABS</code>
and the factorial <code>F</code>. A name is read by position, not as a whole word:</p>
<ul>
<li><code>S</code> with <code>N</code> two places on is the sine, with <code>R</code> two places on the
square (<code>SQRT</code> when a <code>T</code> follows); the middle letter is not looked at.</li>
<li><code>CO</code> is the cosine, <code>TA</code> the tangent, <code>EX</code> the exponential.</li>
<li><code>A</code> is decided by its 4th letter: <code>C</code> arccos, <code>S</code> arcsin,
<code>T</code> arctan, anything else the absolute value.</li>
<li><code>L</code> and <code>F</code> always take the one character behind them: <code>LN(r)</code> is the
logarithm, and the factorial of 5 is <code>F!(5)</code>.</li>
</ul>
<p>So write the argument in parentheses: <code>ABS(S)</code>, not <code>ABSS</code> (an arc sine);
<code>SQR(T)</code>, not <code>SQRT</code>.</p>

<h3>Numbers and letters</h3>
<p>Digits with at most one point: <code>0.8</code>, <code>.5</code>, <code>3.</code>. There is no exponent
(<code>1E5</code> is not 100000) and no hidden multiplication (<code>2r</code> is just 2).
<code>PI</code> is &pi;. <code>R</code> and <code>S</code> are the parameters; the letters
<code>X Y Z T J C N</code> stand for 0.</p>

<h3>Messages</h3>
<p>Where a formula cannot be worked out at a corner, that corner is drawn at 1e20 and
the field gets a red frame; its tooltip gives the message and where it came first.</p>
<table cellspacing="0" cellpadding="2">
)";

// The end of the messages' table and the head of the examples'.
constexpr char ExamplesHeadHtml[] = R"(</table>
<p>Arithmetic beyond the range of numbers (an overflow, a division by zero, an invalid
operation) stops the drawing with a message box instead.</p>

<h3>Examples</h3>
<table cellspacing="0" cellpadding="2">
<tr><th align="left"></th><th align="left">x(r,s)=</th><th align="left">y(r,s)=</th>
<th align="left">z(r,s)=</th><th align="left">r</th><th align="left">s</th>
<th align="left">Picture</th></tr>
)";

// A row per message of the evaluator: the Czech text and its meaning.
QString MessageRowsHtml() {
  QString rows;
  // The Czech text is held in Windows-1250, so it is converted to UTF-8 before Qt reads it, then
  // escaped so that a < or & in it shows as itself. The English text goes in as it stands and is
  // read as Latin-1, so markup in it would take effect.
  for (const quorvane::TMessageMeaning& m : quorvane::MessageMeanings())
    rows +=
        QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
            .arg(QString::fromUtf8(quorvane::Windows1250ToUtf8(m.Czech).c_str()).toHtmlEscaped(),
                 QString::fromLatin1(m.English));
  return rows;
}

// A row per example surface: its formulas and limits; each name is a link
// (example:N puts the N-th example into the panel).
QString ExampleRowsHtml() {
  QString rows;
  for (std::size_t n = 0; n < std::size(Examples); ++n) {
    const TFormulaExample& e = Examples[n];
    // The first arg call fills %1 to %9 in one pass and leaves %10 for the second. The markers go
    // by number, not by place, so %9, the index, can stand first in the row. For n = 0 the row
    // links to example:0 and reads "0 to 6.28", "-1.57 to 1.57" and "Shading: Smooth".
    rows +=
        QStringLiteral(
            "<tr><td><a href=\"example:%9\">%1</a></td><td><code>%2</code></td>"
            "<td><code>%3</code></td><td><code>%4</code></td><td>%5 to %6</td>"
            "<td>%7 to %8</td><td>%10</td></tr>\n")
            .arg(QString::fromLatin1(e.Name), QString::fromLatin1(e.X), QString::fromLatin1(e.Y),
                 QString::fromLatin1(e.Z), QString::fromLatin1(e.R1), QString::fromLatin1(e.R2),
                 QString::fromLatin1(e.S1), QString::fromLatin1(e.S2), QString::number(n))
            .arg(QString::fromLatin1(e.Look));
  }
  return rows;
}

}  // namespace

// The span views a constant table that lives as long as the program, so callers may keep it.
// Reordering Examples changes what each index stands for.
std::span<const TFormulaExample> FormulaExamples() { return Examples; }

// Works on its own copy of the texts: the three formulas and four limits are replaced, and the
// other fields, such as the world window and the angles, keep what was passed in. Example.Look is
// not applied, as it is only advice shown in the table.
quorvane::TPanelTexts WithExample(const TFormulaExample& example, quorvane::TPanelTexts texts) {
  texts.EditRovX = example.X;
  texts.EditRovY = example.Y;
  texts.EditRovZ = example.Z;
  texts.EditR1 = example.R1;
  texts.EditR2 = example.R2;
  texts.EditS1 = example.S1;
  texts.EditS2 = example.S2;
  return texts;
}

QString FormulaLanguageHtml() {
  // The order is fixed by the markup: LanguageHtml ends inside an open table that the message rows
  // fill, ExamplesHeadHtml closes it and opens the next, and the closing text below ends that one.
  // Moving a piece would put rows outside their table.
  return QString::fromUtf8(LanguageHtml) + MessageRowsHtml() + QString::fromUtf8(ExamplesHeadHtml) +
         ExampleRowsHtml() +
         QStringLiteral(
             "</table>\n<p>Click an example's name to draw it. Its last column names a look "
             "that suits it, chosen in the view window's context menu under Picture, where "
             "Grid and Depth draw any surface finer (400 x 100, Per Pixel); a choice there "
             "redraws at once.</p>\n");
}

// The browser is a child of the dialog, so Qt deletes it along with the dialog.
TFormulaHelp::TFormulaHelp(QWidget* parent) : QDialog(parent), Text(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("FormulaHelp"));
  setWindowTitle(QStringLiteral("Formula Language"));
  setModal(false);
  Text->setHtml(FormulaLanguageHtml());
  // The reference's own links (the examples) are handled here, not opened.
  Text->setOpenLinks(false);
  // A link such as example:3 splits into the scheme "example" and the path "3", which gives index
  // 3, the Ripple. With this as the context object, the connection ends when the dialog is
  // destroyed.
  connect(Text, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    // toInt returns 0 for text that is no number, which would pass for the first example; ok tells
    // the two apart.
    bool ok = false;
    const int n = link.path().toInt(&ok);
    // A link of another scheme or with an index outside the table is ignored, so a receiver of
    // ExampleChosen can index FormulaExamples() directly.
    if (link.scheme() == QLatin1String("example") && ok && n >= 0 &&
        n < static_cast<int>(FormulaExamples().size()))
      emit ExampleChosen(n);
  });
  // Constructed on the dialog, the layout becomes its layout, so the browser fills the window and
  // follows its size; the resize below sets only the starting size.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Text);
  resize(560, 520);
}

void ShowAboutBox(QWidget* parent) {
  // QUORVANE_VERSION has to be a macro that expands to a string literal, because QStringLiteral
  // builds its string at compile time.
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Quorvane"),
                  QStringLiteral("<p><b>Quorvane %1</b></p>"
                                 "<p>Draws a parametric surface x(r,s), y(r,s), z(r,s), "
                                 "flat-shaded and painted from far to near.</p>"
                                 "<p>Released under the MIT licence.</p>")
                      .arg(QStringLiteral(QUORVANE_VERSION)),
                  QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("AboutBox"));
  box.setTextFormat(Qt::RichText);
  // Comes after the constructor has added the OK button, since PlainBoxButtons clears the icons
  // only of buttons the box already has.
  PlainBoxButtons(box);
  box.exec();
}
