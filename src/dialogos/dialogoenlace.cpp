/*
 * Creates a link between two map nodes and can attach one of the origin's interfaces for
 * monitoring. The constructor builds the form and then requests the interfaces; the user may save
 * before they arrive. comboInterface stays null when the origin is an object, and the later steps
 * use that to skip whatever concerns interfaces. The dica label is shared between the hints about
 * loading or an empty list and the progress of a save.
 */
#include "dialogos/dialogoenlace.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogos/estilodialogo.h"
#include "dialogos/interfacesaovivo.h"
#include "nucleo/auxiliares.h"
#include "nucleo/clienteapi.h"
#include "nucleo/mapa.h"

namespace zarn {

namespace {

// O nome da interface fica no papel seguinte ao do índice.
constexpr int PAPEL_NOME = Qt::UserRole + 1;

QString tipoDoNo(const No& no)
{
    return no.ehObjeto ? QStringLiteral("OBJETO") : QStringLiteral("DISPOSITIVO");
}

}

DialogoEnlace::DialogoEnlace(ClienteApi* api_, const Mapa& mapa, const No& origem_, const No& destino_,
                             const Tema& tema_, QWidget* parent)
    : QDialog(parent), api(api_), origem(origem_), destino(destino_), tema(tema_)
{
    // Os tipos vêm dos catálogos do cliente, não do mapa recebido.
    Q_UNUSED(mapa);
    montar();
    setStyleSheet(folhaDeEstiloDialogo(tema));
    // Runs after montar, because it looks at comboInterface to decide whether there is anything to
    // fetch.
    carregarInterfaces();
}

void DialogoEnlace::montar()
{
    setWindowTitle(tr("Ligar dispositivos"));
    setModal(true);
    setMinimumWidth(520);

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(16, 14, 16, 14);
    coluna->setSpacing(10);

    auto* pontas = rotuloTexto(tr("%1  →  %2").arg(origem.nome, destino.nome), this);
    pontas->setWordWrap(true);
    pontas->setObjectName(QStringLiteral("suave"));
    coluna->addWidget(pontas);

    auto* form = new QFormLayout();
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    coluna->addLayout(form);

    comboTipo = new QComboBox(this);
    for (const auto& [rotulo, valor] : api->catalogos().tipos_enlace)
        comboTipo->addItem(rotulo, valor);
    comboVazioExplica(comboTipo, tr("(os tipos de enlace ainda não chegaram)"));
    if (comboTipo->count() > 0)
        comboTipo->setCurrentIndex(0);
    form->addRow(tr("Tipo de enlace"), comboTipo);

    if (!origem.ehObjeto) {
        comboInterface = new QComboBox(this);
        // The placeholder carries empty data, so a save made while the list is loading goes out
        // without monitoring.
        comboInterface->addItem(tr("Carregando interfaces…"), QString());
        comboInterface->setEnabled(false);
        form->addRow(tr("Monitorar interface de %1").arg(origem.nome), comboInterface);
    }

    dica = rotuloTexto(QString(), this);
    dica->setWordWrap(true);
    if (!origem.ehObjeto) {
        dicaCarregando = tr("As interfaces de %1 ainda estão chegando — salvar agora liga sem monitorar o "
                            "consumo.")
                             .arg(origem.nome);
        dica->setText(dicaCarregando);
    }
    dica->setVisible(!origem.ehObjeto);
    coluna->addWidget(dica);

    botaoSalvar = linhaCancelarSalvar(this, coluna);
    connect(botaoSalvar, &QPushButton::clicked, this, &DialogoEnlace::confirmar);
}

void DialogoEnlace::carregarInterfaces()
{
    if (!comboInterface)
        return;
    api->buscarApp(QStringLiteral("/interfaces_ao_vivo.php?dispositivo=%1").arg(origem.codigo),
                   [this](const QJsonObject& r) { preencherInterfaces(r); }, tr("carregar as interfaces"), this);
}

void DialogoEnlace::preencherInterfaces(const QJsonObject& r)
{
    comboInterface->clear();
    // Empty data means no monitoring. This item is added whatever the reply holds, so a count of 1
    // further down tells that no interface came.
    comboInterface->addItem(tr("— Não monitorar —"), QString());
    const QJsonArray lista = r.value(QStringLiteral("interfaces")).toArray();
    for (const QJsonValue& v : lista) {
        const QJsonObject i = v.toObject();
        // The count before adding is the position the new item will take: the first interface gets
        // 1, right after the item above. The name is then stored at that same position.
        const int pos = comboInterface->count();
        comboInterface->addItem(textoDaInterface(i), textoDoIndice(i.value(QStringLiteral("indice"))));
        comboInterface->setItemData(pos, i.value(QStringLiteral("nome")).toString(), PAPEL_NOME);
    }
    comboInterface->setEnabled(true);
    comboInterface->setCurrentIndex(0);

    // Uma gravação em curso ou o erro dela já tomaram a linha de dica.
    if (dica->text() != dicaCarregando)
        return;
    if (comboInterface->count() == 1) {
        dica->setText(tr("Nenhuma interface descoberta ainda para %1. O Coletor precisa tê-lo coletado ao menos "
                         "uma vez. Você pode ligar sem monitorar.")
                          .arg(origem.nome));
        dica->setVisible(true);
    } else {
        dica->clear();
        dica->setVisible(false);
    }
}

void DialogoEnlace::confirmar()
{
    botaoSalvar->setEnabled(false);
    exibirAndamento(dica, tr("Ligando…"));
    renovarContexto(contextoSalvar, this);

    // Each codigo travels with the type of its node, since either end can be a device or an
    // object.
    QJsonObject corpo{{QStringLiteral("origem"), origem.codigo},
                      {QStringLiteral("origem_tipo"), tipoDoNo(origem)},
                      {QStringLiteral("destino"), destino.codigo},
                      {QStringLiteral("destino_tipo"), tipoDoNo(destino)},
                      {QStringLiteral("tipo"), comboTipo->currentData().toString()}};
    if (comboInterface) {
        const QString indice = comboInterface->currentData().toString();
        // The monitoring fields go in only with a real index; their absence is how a plain link is
        // sent. The device is the origin, because the list holds no interfaces of the destination.
        if (!indice.isEmpty()) {
            corpo.insert(QStringLiteral("monitorar"), true);
            corpo.insert(QStringLiteral("interface_dispositivo"), origem.codigo);
            corpo.insert(QStringLiteral("interface_indice"), indice);
        }
    }

    const RetornoApi retorno =
        retornoDoSalvar(this, contextoSalvar, dica, botaoSalvar, tema, [this]() { emit gravou(); });
    api->salvarEnlace(corpo, retorno);
}

QString DialogoEnlace::interfaceEscolhida() const
{
    if (!comboInterface || comboInterface->currentData().toString().isEmpty())
        return QString();
    const QString nome = comboInterface->currentData(PAPEL_NOME).toString();
    // Falls back to the text shown in the list when the interface came without a name, so a
    // monitored link still has something to show in messages.
    return nome.isEmpty() ? comboInterface->currentText() : nome;
}

}
