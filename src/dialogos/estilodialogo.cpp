/*
 * Gives dialogs their shared look and the common parts of saving: style sheet, labels, the
 * Cancelar and Salvar row, and slider rows. For a save, renovarContexto() makes the context of the
 * attempt and retornoDoSalvar() builds the callbacks that go with it. exibirAndamento() and
 * exibirErro() can share one label, since each sets the style it needs.
 */
#include "dialogos/estilodialogo.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "nucleo/tema.h"

namespace zarn {

QString folhaDeEstiloDialogo(const Tema& tema)
{
    // The four colour names fill %1 to %4 in order: background, text, card, border. A marker used
    // more than once is replaced at every occurrence.
    return QStringLiteral(
               "QDialog { background: %1; } QLabel { color: %2; }"
               "QPlainTextEdit { background: %3; color: %2; border: 1px solid %4;  border-radius: 6px; padding: 3px 6px; }"
               "QPushButton { background: %3; color: %2; border: 1px solid %4;  border-radius: 6px; padding: 5px 12px; }"
               "QCheckBox { color: %2; }")
        .arg(tema.fundo.name(), tema.texto.name(), tema.cartao.name(), tema.borda.name());
}

QLabel* rotuloTexto(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString estiloDeErro(const Tema& tema)
{
    return QStringLiteral("color: %1; font-weight: 600;").arg(tema.erro.name());
}

void exibirErro(QLabel* rotulo, const QString& texto, const Tema& tema)
{
    rotulo->setStyleSheet(estiloDeErro(tema));
    rotulo->setText(texto);
    rotulo->show();
}

void exibirAndamento(QLabel* rotulo, const QString& texto)
{
    // An empty style sheet removes the error colour that a failed attempt may have left on the
    // same label.
    rotulo->setStyleSheet(QString());
    rotulo->setText(texto);
    rotulo->show();
}

QLabel* rotuloDeErro(QWidget* pai)
{
    auto* l = rotuloTexto(QString(), pai);
    l->setWordWrap(true);
    l->hide();
    return l;
}

// Only Cancelar is connected here; the returned Salvar does nothing until the caller connects its
// clicked signal.
QPushButton* linhaCancelarSalvar(QDialog* dialogo, QVBoxLayout* coluna)
{
    auto* botoes = new QHBoxLayout();
    botoes->addStretch();
    auto* cancelar = new QPushButton(QDialog::tr("Cancelar"), dialogo);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    botoes->addWidget(cancelar);
    auto* salvar = new QPushButton(QDialog::tr("Salvar"), dialogo);
    salvar->setDefault(true);
    botoes->addWidget(salvar);
    coluna->addLayout(botoes);
    return salvar;
}

// The pointer is taken by reference so the caller's own variable ends up on the new object. It
// must be null or point to a live object, since it is deleted first.
void renovarContexto(QObject*& contexto, QObject* dono)
{
    delete contexto;
    contexto = new QObject(dono);
}

RetornoApi retornoDoSalvar(QDialog* dialogo, const QObject* contexto, QLabel* linha, QPushButton* salvar,
                           const Tema& tema, const std::function<void()>& aoGravar)
{
    RetornoApi retorno;
    retorno.contexto = contexto;
    // The callbacks run after this function has returned, so aoGravar and tema are captured as
    // copies; the widgets are captured as bare pointers and must still exist when the reply
    // arrives.
    retorno.sucesso = [dialogo, aoGravar]() {
        aoGravar();
        dialogo->accept();
    };
    retorno.erro = [linha, salvar, tema](const QString& erro) {
        exibirErro(linha, erro, tema);
        salvar->setEnabled(true);
    };
    return retorno;
}

QHBoxLayout* linhaDeBarra(QWidget* pai, QSlider* barra, QLabel* valor, const QString& pontaMenor,
                          const QString& pontaMaior)
{
    auto* linha = new QHBoxLayout();
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(8);
    auto* menor = new QLabel(pontaMenor, pai);
    menor->setObjectName(QStringLiteral("suave"));
    linha->addWidget(menor);
    linha->addWidget(barra, 1);
    auto* maior = new QLabel(pontaMaior, pai);
    maior->setObjectName(QStringLiteral("suave"));
    QFont f = maior->font();
    f.setPixelSize(17);
    maior->setFont(f);
    linha->addWidget(maior);
    linha->addWidget(valor);
    return linha;
}

QLabel* rotuloDeValor(const QString& texto, QWidget* pai, int larguraMinima)
{
    auto* l = rotuloTexto(texto, pai);
    l->setObjectName(QStringLiteral("valorBarra"));
    l->setMinimumWidth(larguraMinima);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

}
