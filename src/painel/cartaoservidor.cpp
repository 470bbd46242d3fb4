/*
 * Builds the percentage card and recolors it. The constructor stacks four labels in a column.
 * definirValor() stores the percentage, writes the texts and ends in repintar(), which derives the
 * state color from the stored percentage and the public tema field. Because the two share only
 * that state, a value set before the theme arrives is kept and gets its colors at the next
 * repintar().
 */
#include "painel/cartaoservidor.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace zarn {

namespace {

QFont fonteEscalada(const QLabel* rotulo, double fator)
{
    QFont f = rotulo->font();
    f.setPointSizeF(f.pointSizeF() * fator);
    return f;
}

}

CartaoServidor::CartaoServidor(const QString& textoTitulo, QWidget* parent) : QWidget(parent)
{
    // Sem isto a folha de estilo do próprio cartão não pinta o fundo.
    setAttribute(Qt::WA_StyledBackground, true);
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(12, 10, 12, 10);
    caixa->setSpacing(2);

    titulo = new QLabel(textoTitulo, this);
    QFont ft = fonteEscalada(titulo, 0.85);
    // Changes only how the title is drawn; titulo->text() still returns the text as it was given.
    ft.setCapitalization(QFont::AllUppercase);
    titulo->setFont(ft);

    valor = new QLabel(QStringLiteral("—"), this);
    QFont fv = fonteEscalada(valor, 2.0);
    fv.setWeight(QFont::Bold);
    valor->setFont(fv);

    detalhe = new QLabel(this);
    complemento = new QLabel(this);
    for (QLabel* l : {detalhe, complemento}) {
        l->setFont(fonteEscalada(l, 0.9));
        l->setWordWrap(true);
    }
    for (QLabel* l : {titulo, valor, detalhe, complemento})
        l->setTextFormat(Qt::PlainText);

    caixa->addWidget(titulo);
    caixa->addWidget(valor);
    caixa->addWidget(detalhe);
    caixa->addWidget(complemento);
    caixa->addStretch(1);
}

void CartaoServidor::definirTitulo(const QString& texto)
{
    titulo->setText(texto);
}

void CartaoServidor::definirValor(double p, const QString& textoDetalhe, const QString& textoComplemento)
{
    // Stored before repintar(), which picks the colors from this field.
    percentual = p;
    // Only a negative value means no reading; 0 is a real one and shows as zero with one decimal.
    valor->setText(p < 0 ? QStringLiteral("—") : QLocale().toString(p, 'f', 1) + QLatin1Char('%'));
    detalhe->setText(textoDetalhe);
    complemento->setText(textoComplemento);
    repintar();
}

void CartaoServidor::repintar()
{
    if (!tema.cartao.isValid())
        return;
    QColor corEstado;
    QColor corValor;
    // The highest limit is tested first, and on the unrounded value: 90 is critical, while 89.96
    // is displayed as 90.0 yet stays amber.
    if (percentual >= LIMITE_CRITICO) {
        corEstado = corValor = tema.erro;
    } else if (percentual >= LIMITE_ATENCAO) {
        corEstado = corValor = QColor(QLatin1String(AMBAR));
    } else if (percentual >= 0) {
        corEstado = tema.sucesso;
        corValor = tema.texto;
    } else {
        corEstado = tema.neutro;
        corValor = tema.texto;
    }
    // O seletor é o nome da classe como o motor de estilo o vê (namespace com "--").
    // Os rótulos deixam ver o fundo do cartão (a folha da aplicação pinta todo QWidget).
    setStyleSheet(QStringLiteral("zarn--CartaoServidor { background: %1; border: 1px solid %2; "
                                 "border-left: 4px solid %3; border-radius: 8px; }"
                                 "zarn--CartaoServidor QLabel { background: transparent; }")
                      .arg(tema.cartao.name(), tema.borda.name(), corEstado.name()));
    // The card's sheet gives its labels only a transparent background, so each text color is set
    // on the label itself.
    valor->setStyleSheet(QStringLiteral("color: %1;").arg(corValor.name()));
    const QString suave = QStringLiteral("color: %1;").arg(tema.textoSuave.name());
    titulo->setStyleSheet(suave);
    detalhe->setStyleSheet(suave);
    complemento->setStyleSheet(suave);
    setProperty("zarn_corEstado", corEstado.name());
    setProperty("zarn_corValor", corValor.name());
}

}
