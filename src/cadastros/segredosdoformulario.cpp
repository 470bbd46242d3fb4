/*
 * Puts a show/hide button beside a form line and keeps what is needed to undo a reveal, all
 * indexed by chave. A click on a hidden value runs the stored buscar; the value comes back through
 * revelar, which saves the line's text and echo mode before replacing them, and the next click
 * restores them through ocultar.
 */
#include "cadastros/segredosdoformulario.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace zarn {

namespace {

constexpr int ESPACO_CAIXA = 8;

QString tr(const char* texto)
{
    return QCoreApplication::translate("FormularioGenerico", texto);
}

}

QWidget* SegredosDoFormulario::definirBotaoVer(const QString& chave, QLineEdit* linha, QFormLayout* formulario,
                                               QWidget* dono, std::function<void()> buscar)
{
    if (!linha || !formulario)
        return nullptr;
    // Stored before the position is checked, so a second call for a line already boxed still
    // replaces its buscar, though it returns null.
    m_buscas.insert(chave, std::move(buscar));
    int fila = -1;
    QFormLayout::ItemRole papel = QFormLayout::FieldRole;
    formulario->getWidgetPosition(linha, &fila, &papel);
    // A linha já dentro de uma caixa (segundo pedido) não é mais campo do layout.
    if (fila < 0 || papel != QFormLayout::FieldRole)
        return nullptr;

    auto* caixa = new QWidget(dono);
    auto* h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(ESPACO_CAIXA);
    // Takes the line out of the form layout without deleting it; the box then goes into the same
    // row.
    formulario->removeWidget(linha);
    h->addWidget(linha, 1);
    auto* botao = new QPushButton(tr("Mostrar"), caixa);
    // Without this, Enter in a dialog field could press the button and reveal the value.
    botao->setAutoDefault(false);
    botao->setCursor(Qt::PointingHandCursor);
    h->addWidget(botao, 0);
    formulario->setWidget(fila, QFormLayout::FieldRole, caixa);

    m_botoesVer.insert(chave, botao);
    m_caixas.insert(chave, caixa);
    m_linhas.insert(chave, linha);
    // The connection ends with dono, but the lambda holds this, so this object must still exist
    // whenever a click can arrive.
    QObject::connect(botao, &QPushButton::clicked, dono, [this, chave] { alternar(chave); });
    return caixa;
}

void SegredosDoFormulario::revelar(const QString& chave, const QString& valor)
{
    QPushButton* botao = m_botoesVer.value(chave);
    QLineEdit* linha = m_linhas.value(chave);
    if (!botao || !linha)
        return;
    EstadoRevelacao e = m_estados.value(chave);
    // Uma segunda resposta com o valor já à vista não apaga o texto de antes.
    if (!e.revelado) {
        e.textoAnterior = linha->text();
        e.modoAnterior = linha->echoMode();
    }
    e.revelado = true;
    m_estados.insert(chave, e);
    m_revelados.insert(chave, valor);
    linha->setText(valor);
    linha->setEchoMode(QLineEdit::Normal);
    botao->setText(tr("Ocultar"));
}

void SegredosDoFormulario::alternar(const QString& chave)
{
    if (revelado(chave)) {
        ocultar(chave);
        return;
    }
    const std::function<void()> buscar = m_buscas.value(chave);
    // Just starts the search; the button text and the line change later, in revelar.
    if (buscar)
        buscar();
}

void SegredosDoFormulario::ocultar(const QString& chave)
{
    QLineEdit* linha = m_linhas.value(chave);
    if (!revelado(chave) || !linha)
        return;
    EstadoRevelacao& e = m_estados[chave];
    // Text edited while visible is kept: if "abc" was revealed and the line now says "abcd", only
    // the echo mode goes back.
    if (linha->text() == m_revelados.value(chave))
        linha->setText(e.textoAnterior);
    linha->setEchoMode(e.modoAnterior);
    e.revelado = false;
    if (QPushButton* botao = m_botoesVer.value(chave))
        botao->setText(tr("Mostrar"));
}

void SegredosDoFormulario::ocultarTodos()
{
    // Loops over a copy of the keys because ocultar writes to m_estados.
    const QList<QString> chaves = m_estados.keys();
    for (const QString& chave : chaves)
        ocultar(chave);
}

}
