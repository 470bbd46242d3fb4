/*
 * Edits the type, colour and monitored interface of a map link, and offers to swap one of its
 * ends. Changes of type or colour are sent out as a preview of the whole link, and rejecting the
 * dialog sends the original link to undo it. The interface list is fetched from the server for the
 * device in force and may arrive after the user has switched devices or pressed save, so the
 * monitored interface is placed in the combo beforehand. Saving sends the choices in one request.
 */
#include "dialogos/dialogoaparenciaenlace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogos/dialogoaparenciano.h"
#include "dialogos/estilodialogo.h"
#include "dialogos/interfacesaovivo.h"
#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"
#include "nucleo/mapa.h"

namespace zarn {

namespace {

// A null node gives false, so the result of a map lookup can be passed in directly.
bool ehDispositivo(const No* n)
{
    return n && !n->ehObjeto && !n->ehRede;
}

}

// The map is kept as a pointer and must outlive the dialog. The widgets have to exist before
// carregarInterfaces, which returns at once when there is no interface combo.
DialogoAparenciaEnlace::DialogoAparenciaEnlace(ClienteApi* api_, const Mapa& mapa_, const Enlace& enlace_,
                                               const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), mapa(&mapa_), enlace(enlace_), tema(tema_)
{
    montar();
    setStyleSheet(folhaDeEstiloDialogo(tema));
    carregarInterfaces();
}

// The device combo exists only when both ends are devices. With devices 4 and 9 the answer is the
// selected one; with 9 and an object it is 9; with no device at all it is 0.
int DialogoAparenciaEnlace::dispositivoEmVigor() const
{
    if (comboDispositivo)
        return comboDispositivo->currentData().toInt();
    return candidatos.isEmpty() ? 0 : candidatos.first().first;
}

// An empty text also hides the label, so it takes no space. The label is created together with the
// interface combo, so this may only be called when there is a candidate device.
void DialogoAparenciaEnlace::mostrarDica(const QString& texto)
{
    rotuloInterface->setText(texto);
    rotuloInterface->setVisible(!texto.isEmpty());
}

void DialogoAparenciaEnlace::montar()
{
    // Either end may be missing from the map; the pointers are tested before each use and the name
    // falls back to "?".
    const No* origem = mapa->no(enlace.origem);
    const No* destino = mapa->no(enlace.destino);
    const QString nomeOrigem = origem ? origem->nome : QStringLiteral("?");
    const QString nomeDestino = destino ? destino->nome : QStringLiteral("?");
    setWindowTitle(tr("Enlace %1 ↔ %2").arg(nomeOrigem, nomeDestino));
    setModal(true);
    setMinimumWidth(500);
    const Catalogos& cat = api->catalogos();

    // Direitos decididos uma vez: editar o mapa, ou ter um dos dispositivos.
    const bool podeEditar = api->sessao().pode(QStringLiteral("mapa"), QStringLiteral("editar"));
    bool temProprio = false;
    for (const No* n : {origem, destino})
        if (ehDispositivo(n) && mapa->proprios.contains(n->codigo))
            temProprio = true;

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(16, 14, 16, 14);
    coluna->setSpacing(6);

    coluna->addWidget(rotuloTexto(tr("Tipo (define o traço)"), this));
    comboTipo = new QComboBox(this);
    for (const auto& [rotuloTipo, valor] : cat.tipos_enlace)
        comboTipo->addItem(rotuloTipo, valor);
    comboVazioExplica(comboTipo, tr("(os tipos de enlace ainda não chegaram)"));
    if (!cat.tipos_enlace.isEmpty()) {
        const int i = comboTipo->findData(enlace.tipo);
        if (i >= 0)
            comboTipo->setCurrentIndex(i);
    }
    // Connected after the current type is selected, so that filling the combo does not emit
    // previews while the dialog is still being built.
    connect(comboTipo, &QComboBox::currentIndexChanged, this, &DialogoAparenciaEnlace::emitirPrevia);
    coluna->addWidget(comboTipo);

    coluna->addWidget(rotuloTexto(tr("Cor (Auto = pelo status)"), this));
    corEscolhida = textoDaCor(enlace.cor);
    QStringList cores = cat.cores_mapa;
    // The empty string is the automatic colour and becomes the first choice of the grid.
    cores.prepend(QString());
    // Cor própria fora da paleta ganha um botão, para não se perder.
    if (!corEscolhida.isEmpty()) {
        bool achou = false;
        // Ignores case, so a link stored as "#FF0000" matches "#ff0000" in the palette and gets no
        // second button.
        for (const QString& c : cores)
            achou = achou || c.compare(corEscolhida, Qt::CaseInsensitive) == 0;
        if (!achou)
            cores.append(corEscolhida);
    }
    coluna->addWidget(gradeDeCores(this, cores, tr("Cor automática pelo status"), tema, botoesCor,
                                   [this](const QString& cor) {
                                       // Stored first, because both the marking and the preview
                                       // read this member.
                                       corEscolhida = cor;
                                       marcarCores();
                                       emitirPrevia();
                                   }));
    marcarCores();

    if (ehDispositivo(origem))
        candidatos.append({origem->codigo, origem->nome});
    if (ehDispositivo(destino))
        candidatos.append({destino->codigo, destino->nome});

    if (!candidatos.isEmpty()) {
        coluna->addWidget(rotuloTexto(tr("Monitorar consumo de interface"), this));
        // With a single device there is nothing to choose, so no combo is created and
        // dispositivoEmVigor uses the only candidate.
        if (candidatos.size() == 2) {
            comboDispositivo = new QComboBox(this);
            for (const auto& [codigo, nome] : candidatos)
                comboDispositivo->addItem(nome, codigo);
            if (enlace.if_dispositivo > 0) {
                const int i = comboDispositivo->findData(enlace.if_dispositivo);
                if (i >= 0)
                    comboDispositivo->setCurrentIndex(i);
            }
            // Also connected after the initial selection; otherwise restoring the monitored device
            // could start a request before the interface combo exists.
            connect(comboDispositivo, &QComboBox::currentIndexChanged, this,
                    &DialogoAparenciaEnlace::carregarInterfaces);
            coluna->addWidget(comboDispositivo);
        }
        comboInterface = new QComboBox(this);
        coluna->addWidget(comboInterface);
        rotuloInterface = rotuloTexto(QString(), this);
        rotuloInterface->setWordWrap(true);
        rotuloInterface->setObjectName(QStringLiteral("suave"));
        rotuloInterface->hide();
        coluna->addWidget(rotuloInterface);
    }

    if (podeEditar) {
        coluna->addWidget(rotuloTexto(tr("Religar (trocar uma ponta)"), this));
        const QList<QPair<QString, const No*>> pontas{{QStringLiteral("origem"), origem},
                                                      {QStringLiteral("destino"), destino}};
        for (const auto& [ponta, n] : pontas) {
            const QString nome = n ? n->nome : QStringLiteral("?");
            // A ponta dona da placa monitorada não sai daqui.
            if (enlace.monitorar && enlace.if_dispositivo > 0 && n && !n->ehObjeto
                && n->codigo == enlace.if_dispositivo) {
                auto* nota = rotuloTexto(tr("📈 “%1” fica: a placa monitorada (%2) é dele. Para trocá-lo, mude antes a "
                                       "interface monitorada acima.")
                                        .arg(nome, enlace.if_nome.isEmpty() ? tr("interface") : enlace.if_nome),
                                    this);
                nota->setWordWrap(true);
                nota->setObjectName(QStringLiteral("suave"));
                coluna->addWidget(nota);
                continue;
            }
            auto* b = new QPushButton(tr("🔀 Trocar “%1” por outro…").arg(nome), this);
            b->setProperty("ponta", ponta);
            b->setStyleSheet(QStringLiteral("text-align: left;"));
            // The structured binding is copied into a capture of its own, since the loop variable
            // is gone when the click happens. The call to reject also emits the original link, so
            // the preview is undone before the swap begins.
            connect(b, &QPushButton::clicked, this, [this, ponta = ponta]() {
                // Fecha antes, para quem abriu agir já com o diálogo fechado.
                reject();
                emit religarPedido(enlace, ponta);
            });
            coluna->addWidget(b);
        }
        auto* depois = rotuloTexto(tr("Depois é só clicar, no mapa, no equipamento que entra no lugar. O histórico de "
                                 "consumo é preservado."),
                              this);
        depois->setWordWrap(true);
        depois->setObjectName(QStringLiteral("suave"));
        coluna->addWidget(depois);
    }

    rotuloErro = rotuloDeErro(this);
    coluna->addWidget(rotuloErro);
    botaoSalvar = linhaCancelarSalvar(this, coluna);
    connect(botaoSalvar, &QPushButton::clicked, this, &DialogoAparenciaEnlace::confirmar);
    // Having one of the two devices is enough to save here, but the swap buttons above still
    // require the right to edit the map.
    if (!podeEditar && !temProprio) {
        botaoSalvar->setEnabled(false);
        botaoSalvar->setToolTip(tr("Alterar o enlace é alterar o mapa — seu perfil só visualiza."));
    }
}

void DialogoAparenciaEnlace::marcarCores()
{
    marcarBotoesDeCor(botoesCor, corEscolhida);
}

// Adds the monitored interface and selects it, but only while its own device is in force, because
// an index belongs to one device. With index "12" and no name the entry reads "12 (atual)".
void DialogoAparenciaEnlace::semearInterfaceAtual()
{
    if (!enlace.monitorar || enlace.if_indice.isEmpty() || dispositivoEmVigor() != enlace.if_dispositivo)
        return;
    const QString nome = enlace.if_nome.isEmpty() ? enlace.if_indice : enlace.if_nome;
    comboInterface->addItem(tr("%1 (atual)").arg(nome), enlace.if_indice);
    comboInterface->setCurrentIndex(comboInterface->count() - 1);
}

void DialogoAparenciaEnlace::carregarInterfaces()
{
    if (!comboInterface)
        return;
    // Until the answer comes, the combo is disabled but still holds the monitored interface as its
    // current item. Pressing save during the wait therefore sends that interface and does not
    // switch monitoring off.
    comboInterface->clear();
    comboInterface->setEnabled(false);
    comboInterface->addItem(tr("— Não monitorar —"), QString());
    semearInterfaceAtual();
    mostrarDica(tr("Carregando interfaces…"));

    // Remembers which device was asked about. If the user goes from 4 to 9 before the answer for 4
    // arrives, both callbacks see the difference and drop it, so the interfaces of 4 are not
    // listed under 9.
    const int pedido = dispositivoEmVigor();
    api->buscarApp(
        QStringLiteral("/interfaces_ao_vivo.php?dispositivo=%1").arg(pedido),
        [this, pedido](const QJsonObject& r) {
            // A escolha de dispositivo já mudou: esta resposta é velha.
            if (dispositivoEmVigor() != pedido)
                return;
            // Cleared again to remove the provisional entry, which would otherwise appear twice
            // when the list includes the same interface.
            comboInterface->clear();
            comboInterface->addItem(tr("— Não monitorar —"), QString());
            const QJsonArray lista = r.value(QStringLiteral("interfaces")).toArray();
            for (const QJsonValue& v : lista) {
                const QJsonObject i = v.toObject();
                comboInterface->addItem(textoDaInterface(i), textoDoIndice(i.value(QStringLiteral("indice"))));
            }
            comboInterface->setEnabled(true);
            mostrarDica(lista.isEmpty()
                            ? tr("Nenhuma interface descoberta ainda (o Coletor precisa vê-las primeiro).")
                            : QString());
            // The device is compared as well as the index, since another device may have an
            // interface with the same index.
            if (enlace.monitorar && !enlace.if_indice.isEmpty() && pedido == enlace.if_dispositivo) {
                const int i = comboInterface->findData(enlace.if_indice);
                if (i >= 0) {
                    comboInterface->setCurrentIndex(i);
                } else {
                    // A interface monitorada nunca se perde: fica como "(atual)".
                    semearInterfaceAtual();
                    mostrarDica(tr("A interface monitorada (%1) não apareceu na lista atual do equipamento — "
                                   "mantida como está.")
                                    .arg(enlace.if_nome.isEmpty() ? enlace.if_indice : enlace.if_nome));
                }
            }
        },
        tr("carregar as interfaces do enlace"), this,
        [this, pedido](const QString&) {
            if (dispositivoEmVigor() != pedido)
                return;
            mostrarDica(tr("Não foi possível carregar as interfaces (a sessão pode ter expirado). A interface "
                           "monitorada foi mantida."));
            // The entries placed before the request are still there, so the user can keep the
            // monitored interface or choose not to monitor.
            comboInterface->setEnabled(true);
        });
}

void DialogoAparenciaEnlace::emitirPrevia()
{
    emit previa(comoFicaria());
}

// Starts from the original link, so whatever is not edited here is preserved. The interface choice
// is not part of the preview. An empty type, as when the catalogue has not arrived, keeps the
// current one, and an empty colour gives an invalid QColor, meaning automatic.
Enlace DialogoAparenciaEnlace::comoFicaria() const
{
    Enlace e = enlace;
    const QString tipo = comboTipo->currentData().toString();
    if (!tipo.isEmpty())
        e.tipo = tipo;
    e.cor = corEscolhida.isEmpty() ? QColor() : QColor(corEscolhida);
    return e;
}

void DialogoAparenciaEnlace::confirmar()
{
    // Disabled before anything is sent, so a second click cannot start another save.
    botaoSalvar->setEnabled(false);
    exibirAndamento(rotuloErro, tr("Salvando…"));
    renovarContexto(contextoSalvar, this);

    QJsonObject corpo{{QStringLiteral("codigo"), enlace.codigo},
                      {QStringLiteral("tipo"), comboTipo->currentData().toString()},
                      {QStringLiteral("cor"), corEscolhida}};
    // The interface keys are sent only when a device could be chosen. Index "3" on device 9 sends
    // both values; "Não monitorar" sends an empty index and no device.
    if (comboInterface) {
        const QString indice = comboInterface->currentData().toString();
        corpo.insert(QStringLiteral("interface_indice"), indice);
        if (!indice.isEmpty())
            corpo.insert(QStringLiteral("interface_dispositivo"), dispositivoEmVigor());
    }

    // Built after the context is renewed, because the return handlers are given that context along
    // with the error label and the button.
    const RetornoApi retorno =
        retornoDoSalvar(this, contextoSalvar, rotuloErro, botaoSalvar, tema, [this]() { emit gravou(); });
    api->salvarAparenciaEnlace(corpo, retorno);
}

// Cancelling, Esc and closing the window all come through here, as QDialog routes them to reject,
// so each of them undoes the preview.
void DialogoAparenciaEnlace::reject()
{
    // Devolve o desenho do mapa ao que era antes da prévia.
    emit previa(enlace);
    QDialog::reject();
}

}
