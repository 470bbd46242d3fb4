/*
 * Builds a small dialog that links two networks and sends the link to the server. The constructor
 * keeps the two node codes and fills the type list; ligar() reads the chosen type and sends the
 * request. The reply either emits redesLigadas() and accepts, or shows the message and lets the
 * user try again. contextoPedido ties a reply to one attempt, and done() drops it when the dialog
 * closes without accepting.
 */
#include "dialogos/dialogoligarredes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"
#include "nucleo/tema.h"

namespace zarn {

// Only codigo is kept from each node, and nome goes into the title label, so neither a nor b has
// to outlive the constructor.
DialogoLigarRedes::DialogoLigarRedes(ClienteApi* api_, const No& a, const No& b, const Tema& tema, QWidget* parent)
    : QDialog(parent), api(api_), origem(a.codigo), destino(b.codigo)
{
    setObjectName(QStringLiteral("ligarRedes"));
    setWindowTitle(tr("Ligar redes"));
    setStyleSheet(tema.folhaDeEstilo());
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(16, 14, 16, 14);
    caixa->setSpacing(10);
    auto* titulo = new QLabel(tr("%1  →  %2").arg(a.nome, b.nome), this);
    titulo->setTextFormat(Qt::PlainText);
    titulo->setWordWrap(true);
    titulo->setObjectName(QStringLiteral("suave"));
    caixa->addWidget(titulo);
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    tipos = new QComboBox(this);
    for (const auto& [rotulo, valor] : api->catalogos().tipos_enlace_rede)
        tipos->addItem(rotulo, valor);
    comboVazioExplica(tipos, tr("(os tipos de enlace ainda não chegaram)"));
    form->addRow(tr("Tipo de enlace"), tipos);
    caixa->addLayout(form);
    erro = new QLabel(this);
    erro->setTextFormat(Qt::PlainText);
    erro->setWordWrap(true);
    erro->hide();
    caixa->addWidget(erro);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    auto* cancelar = new QPushButton(tr("Cancelar"), this);
    botaoLigar = new QPushButton(tr("Ligar"), this);
    botaoLigar->setDefault(true);
    botoes->addWidget(cancelar);
    botoes->addWidget(botaoLigar);
    caixa->addLayout(botoes);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(botaoLigar, &QPushButton::clicked, this, &DialogoLigarRedes::ligar);
}

void DialogoLigarRedes::ligar()
{
    // Disabled before the request goes out, so a second click or Enter cannot start another while
    // this one is pending.
    botaoLigar->setEnabled(false);
    erro->setText(tr("Ligando…"));
    erro->show();
    // Null on the first attempt, when delete does nothing; on a retry it discards the context of
    // the previous attempt.
    delete contextoPedido;
    contextoPedido = new QObject(this);
    api->enviarApp(QStringLiteral("/rede_conexao_salvar.php"),
                   QJsonObject{{QStringLiteral("origem"), origem},
                               {QStringLiteral("destino"), destino},
                               {QStringLiteral("tipo"), tipos->currentData().toString()}},
                   [this](const QJsonObject&) {
                       // accept() runs inside this callback and reaches done(), which spares the
                       // context when the result is Accepted.
                       emit redesLigadas();
                       accept();
                   },
                   tr("ligar as redes"), contextoPedido,
                   [this](const QString& m) {
                       erro->setText(m);
                       erro->show();
                       botaoLigar->setEnabled(true);
                   });
}

void DialogoLigarRedes::done(int resultado)
{
    // Fechado sem gravar (Cancelar, Esc, o X): a resposta que ainda vier
    // não reabre nem avisa nada.
    if (resultado != QDialog::Accepted) {
        delete contextoPedido;
        // Without this reset, a later delete here or in ligar() would hit freed memory.
        contextoPedido = nullptr;
    }
    QDialog::done(resultado);
}

}
