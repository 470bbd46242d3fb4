/*
 * Sends one command to the server's queue and polls its status until it ends, the polling limit is
 * reached or no code comes back. A step method may first add its own inputs and button, complete
 * the JSON and call enfileirar. enfileirar resets the run state and starts the timer once the
 * server returns a code; consultar sends a numbered query per tick, and aoReceberStatus shows the
 * reply unless it is stale. terminou then frees the buttons. geracao ties replies to their
 * command, and a codigo above zero means there is something to poll.
 */
#include "dialogos/dialogocomando.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogos/estilodialogo.h"
#include "nucleo/clienteapi.h"

namespace zarn {

namespace {

// Botão de ação forte do passo: fundo cheio, apagado enquanto desabilitado.
QString estiloBotaoForte(const QColor& fundo, const QColor& texto, const Tema& tema)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border-color: %1; font-weight: 600; }"
                          "QPushButton:disabled { background: %3; color: %4; border-color: %3; }")
        .arg(fundo.name(), texto.name(), tema.cartao.name(), tema.textoSuave.name());
}

// Painel dos passos que pedem dados: entra entre a explicação e o status.
QWidget* novoPainel(QWidget* pai, QVBoxLayout** layout)
{
    auto* painel = new QWidget(pai);
    auto* l = new QVBoxLayout(painel);
    l->setContentsMargins(0, 0, 0, 0);
    *layout = l;
    return painel;
}

}

DialogoComando::DialogoComando(ClienteApi* api_, const QString& titulo, const QString& explicacao,
                               const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), tema(tema_)
{
    montar(titulo, explicacao);
    setStyleSheet(folhaDeEstiloDialogo(tema));
    timer.setInterval(INTERVALO_MS);
    connect(&timer, &QTimer::timeout, this, &DialogoComando::consultar);
}

void DialogoComando::montar(const QString& titulo, const QString& explicacao)
{
    setWindowTitle(titulo);
    setModal(false);
    resize(620, 380);
    // Qt deletes the dialog on close, so it has to be created with new and no pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(14, 12, 14, 12);

    auto* rotulo = new QLabel(explicacao, this);
    rotulo->setWordWrap(true);
    coluna->addWidget(rotulo);

    // O status e o erro trazem textos do servidor: nunca como HTML.
    status = rotuloTexto(tr("enfileirando…"), this);
    coluna->addWidget(status);

    saida = new QPlainTextEdit(this);
    saida->setReadOnly(true);
    saida->setPlaceholderText(tr("a saída do equipamento aparece aqui"));
    coluna->addWidget(saida, 1);

    botoes = new QHBoxLayout();
    botoes->addStretch();
    botaoFechar = new QPushButton(tr("Fechar"), this);
    connect(botaoFechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addWidget(botaoFechar);
    coluna->addLayout(botoes);
}

void DialogoComando::definirIntervaloConsulta(int ms)
{
    timer.setInterval(ms);
}

void DialogoComando::pedirDestinoDoPing(const QJsonObject& base_)
{
    base = base_;
    QVBoxLayout* l = nullptr;
    QWidget* painel = novoPainel(this, &l);
    l->addWidget(new QLabel(tr("Destino (IP ou hostname)"), painel));
    destino = new QLineEdit(painel);
    destino->setPlaceholderText(tr("ex.: 8.8.8.8"));
    l->addWidget(destino);
    l->addWidget(new QLabel(tr("Pacotes"), painel));
    pacotes = new QComboBox(painel);
    for (int n : {4, 8, 10, 20})
        pacotes->addItem(QString::number(n), n);
    pacotes->setCurrentIndex(0);
    l->addWidget(pacotes);
    // Index 0 is the explanation, so the panel lands between it and the status line that montar
    // put at index 1.
    coluna->insertWidget(1, painel);

    botaoPingar = new QPushButton(tr("Pingar"), this);
    botaoPingar->setDefault(true);
    botoes->addWidget(botaoPingar);

    // montar left the queueing text here, but nothing is queued until the user presses the button.
    status->clear();
    destino->setFocus();

    connect(botaoPingar, &QPushButton::clicked, this, [this]() {
        const QString alvo = destino->text().trimmed();
        if (alvo.isEmpty()) {
            status->setText(tr("Informe o destino."));
            return;
        }
        // Works on a copy, so base stays as received and the ping can be sent again with another
        // destination.
        QJsonObject comando = base;
        comando.insert(QStringLiteral("destino"), alvo);
        comando.insert(QStringLiteral("contagem"), pacotes->currentData().toInt());
        botaoPingar->setEnabled(false);
        enfileirar(comando);
    });
}

void DialogoComando::pedirConfirmacaoDoReinicio(const QJsonObject& base_, const QString& nome)
{
    nomeEsperado = nome.trimmed();
    QVBoxLayout* l = nullptr;
    QWidget* painel = novoPainel(this, &l);
    l->addWidget(new QLabel(tr("Para confirmar, digite o nome do dispositivo:"), painel));
    confirmacao = new QLineEdit(painel);
    confirmacao->setPlaceholderText(nome);
    l->addWidget(confirmacao);
    coluna->insertWidget(1, painel);

    botaoFechar->setText(tr("Cancelar"));
    botaoReiniciar = new QPushButton(tr("Reiniciar"), this);
    botaoReiniciar->setObjectName(QStringLiteral("perigo"));
    botaoReiniciar->setStyleSheet(estiloBotaoForte(tema.enlaceOffline, QColor(Qt::white), tema));
    botaoReiniciar->setEnabled(false);
    // Without autoDefault the dialog doesn't pick this button when Enter is pressed in the name
    // field.
    botaoReiniciar->setAutoDefault(false);
    botoes->addWidget(botaoReiniciar);

    status->clear();
    confirmacao->setFocus();

    connect(confirmacao, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // Outer spaces are ignored but case counts: for a device called Router-1, typing router-1
        // leaves the button off.
        botaoReiniciar->setEnabled(texto.trimmed() == nomeEsperado);
    });
    connect(botaoReiniciar, &QPushButton::clicked, this, [this, base_]() {
        const QString digitado = confirmacao->text().trimmed();
        if (digitado != nomeEsperado)
            return;
        QJsonObject comando = base_;
        comando.insert(QStringLiteral("confirmacao"), digitado);
        // terminou turns this button back on only when queueing failed, unlike the ping and SNMP
        // buttons.
        botaoReiniciar->setEnabled(false);
        enfileirar(comando);
    });
}

void DialogoComando::pedirConfirmacaoDoSnmp(const QJsonObject& base_)
{
    // A non-null modoDetalhado is also how aoReceberStatus knows it is following the SNMP step. It
    // reads the box at each reply, so the user can switch it mid-run.
    modoDetalhado = new QCheckBox(tr(" Modo Detalhado (mostrar o que a IA faz em tempo real)"), this);
    modoDetalhado->setChecked(false);
    coluna->insertWidget(1, modoDetalhado);

    botaoFechar->setText(tr("Cancelar"));
    botaoSnmp = new QPushButton(tr("Habilitar SNMP"), this);
    botaoSnmp->setObjectName(QStringLiteral("primario"));
    botaoSnmp->setStyleSheet(estiloBotaoForte(tema.destaque, tema.textoDestaque, tema));
    botaoSnmp->setDefault(true);
    botoes->addWidget(botaoSnmp);

    status->clear();

    connect(botaoSnmp, &QPushButton::clicked, this, [this, base_]() {
        botaoSnmp->setEnabled(false);
        enfileirar(base_);
    });
}

void DialogoComando::enfileirar(const QJsonObject& comando)
{
    // The previous timer and code go first, and the new geracao makes replies still on their way
    // for the previous command fail the comparison in the callbacks.
    timer.stop();
    codigo = 0;
    tentativas = 0;
    ++geracao;
    ordemMostrada = 0;
    statusFinal = false;
    desistiu = false;
    saida->clear();
    status->setStyleSheet(QString());
    status->setText(tr("Enfileirando…"));

    const int geracaoPedido = geracao;
    api->enviarApp(
        QStringLiteral("/comando_enfileirar.php"), comando,
        [this, geracaoPedido](const QJsonObject& r) {
            if (geracaoPedido != geracao)
                return;
            // A missing or non-numeric codigo becomes 0, which is treated as having nothing to
            // follow.
            codigo = r.value(QStringLiteral("codigo")).toInt(0);
            if (codigo > 0) {
                status->setText(tr("Aguardando o daemon…"));
                timer.start();
                return;
            }
            status->setText(tr("O servidor aceitou, mas não devolveu o código do comando — não é possível "
                               "acompanhar aqui."));
            // The server accepted the request and the command may already be in the queue, so a
            // restart isn't reopened here.
            terminou(false);
        },
        tr("enfileirar o comando"), this,
        [this, geracaoPedido](const QString& erro) {
            if (geracaoPedido != geracao)
                return;
            mostrarErroNoStatus(erro);
            // Queueing failed, so a restart may be tried again if the typed name still matches.
            terminou(true);
        });
}

void DialogoComando::consultar()
{
    if (codigo < 1) {
        timer.stop();
        return;
    }
    const int feitas = tentativas;
    ++tentativas;
    // At most 150 queries go out per command, numbered 1 to 150; at 2 s each that is 300 s, the 5
    // minutes in the message. The next tick finds feitas = 150 and gives up.
    if (feitas < MAX_CONSULTAS) {
        const int geracaoPedido = geracao;
        const int ordem = tentativas;
        api->buscarApp(
            QStringLiteral("/comando_status.php?codigo=%1").arg(codigo),
            [this, geracaoPedido, ordem](const QJsonObject& r) { aoReceberStatus(r, geracaoPedido, ordem); },
            tr("consultar o comando"), this);
        return;
    }
    timer.stop();
    desistiu = true;
    status->setText(tr("Sem resposta em 5 minutos. O comando pode continuar na fila — confira se o daemon do "
                       "Coletor está rodando."));
    terminou(false);
}

void DialogoComando::aoReceberStatus(const QJsonObject& r, int geracaoPedido, int ordem)
{
    const QString st = r.value(QStringLiteral("status")).toString();
    const QString resultado = r.value(QStringLiteral("resultado")).toString();
    const bool final = st == QLatin1String("CONCLUIDO") || st == QLatin1String("ERRO");

    // Resposta atrasada: de outro comando, mais velha que a mostrada ou
    // depois do fim. Só um status final ainda vale depois de desistir.
    if (geracaoPedido != geracao || statusFinal || ordem < ordemMostrada || (desistiu && !final))
        return;
    // Once the reply to query 5 is shown, a late reply to query 3 no longer passes the test above.
    ordemMostrada = ordem;

    const bool processando = st == QLatin1String("PROCESSANDO");
    // Partial output is held back only in the SNMP step, with the box unticked and the command
    // still running; the final result is shown either way.
    const bool escondeSaida = modoDetalhado && !modoDetalhado->isChecked() && processando;
    // Setting the same text again would reset the scroll position and the selection on each poll,
    // hence the comparison.
    if (!escondeSaida && !resultado.isEmpty() && resultado != saida->toPlainText())
        saida->setPlainText(resultado);

    if (st == QLatin1String("PENDENTE")) {
        status->setText(tr("Aguardando o daemon…"));
    } else if (processando) {
        if (modoDetalhado && modoDetalhado->isChecked())
            status->setText(tr("A IA está acessando o equipamento e configurando o SNMP…"));
        else if (modoDetalhado)
            status->setText(tr("A IA está acessando o equipamento e configurando o SNMP…  (marque “Modo "
                               "Detalhado” para ver os passos)"));
        else
            status->setText(tr("Executando no dispositivo…"));
    } else if (st == QLatin1String("CONCLUIDO")) {
        statusFinal = true;
        timer.stop();
        status->setText(tr("concluído."));
        // An empty result skipped the update above, so earlier partial text could still be there;
        // this replaces it.
        if (resultado.isEmpty())
            saida->setPlainText(tr("(sem saída)"));
        terminou(false);
    } else if (st == QLatin1String("ERRO")) {
        statusFinal = true;
        timer.stop();
        mostrarErroNoStatus(tr("o equipamento devolveu ERRO (a saída está abaixo)."));
        terminou(false);
    } else {
        // A status not handled above is shown in lower case with the approximate time waited:
        // after 5 queries it reads 10 s.
        status->setText(tr("%1… (%2 s)").arg(st.toLower()).arg(2 * tentativas));
    }
}

void DialogoComando::mostrarErroNoStatus(const QString& texto)
{
    // This style stays on the label until the next enfileirar clears it.
    status->setStyleSheet(estiloDeErro(tema));
    status->setText(texto);
}

// A step's button exists only if that step was called, so the null checks pick the right one. The
// restart button is judged against the field's current text, which may have changed since the
// send.
void DialogoComando::terminou(bool reabrirReinicio)
{
    if (botaoPingar)
        botaoPingar->setEnabled(true);
    if (botaoSnmp)
        botaoSnmp->setEnabled(true);
    if (reabrirReinicio && botaoReiniciar && confirmacao)
        botaoReiniciar->setEnabled(confirmacao->text().trimmed() == nomeEsperado);
}

}
