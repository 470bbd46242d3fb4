/*
 * Supplies the pieces of the quick form for a new device on the map: its fields with their
 * defaults, the check of the typed values, the last change to the body and the messages. The
 * functions share no state; what ties them together is the field keys set in camposRapidos
 * ("nome", "monitorar", "endereco", "metodo", "cred_snmp"), which the others read back from the
 * JSON. Renaming a key means changing it in each of them.
 */
#include "cadastros/novodispositivo.h"

#include <QCoreApplication>

#include "nucleo/mapa.h"

namespace zarn::novodispositivo {

namespace {

using L = QLatin1String;

constexpr int MEIA_LARGURA = 75;
constexpr int MEIA_ALTURA = 27;

QString tr(const char* texto)
{
    // These are free functions without a tr() of their own, so the texts are looked up under the
    // "TelaCadastros" context, where their translations must be.
    return QCoreApplication::translate("TelaCadastros", texto);
}

}

QPoint posicaoGuardada(int x, int y)
{
    // A click at (100, 20) gives (25, 0): 100 - 75 is 25, while 20 - 27 is -7 and is raised to 0.
    return {qBound(0, x - MEIA_LARGURA, LIMITE_COORDENADA_MAPA), qBound(0, y - MEIA_ALTURA, LIMITE_COORDENADA_MAPA)};
}

CampoForm::Opcoes metodos(const Catalogos& catalogos)
{
    // The catalogue replaces the built-in pair as a whole; the two lists are never merged.
    if (!catalogos.metodos_monitoramento.isEmpty())
        return catalogos.metodos_monitoramento;
    return {{tr("Automático (SNMP com fallback SSH)"), QStringLiteral("AUTO")},
            {tr("RouterOS API (MikroTik) — não usa SNMP/SSH"), QStringLiteral("ROUTEROS")}};
}

bool ehRouterOs(const QString& metodo)
{
    return metodo == L("ROUTEROS");
}

QList<CampoForm> camposRapidos(const Catalogos& catalogos)
{
    // The order matters: the lines below adjust the fields by position, so an entry inserted in
    // the middle would give its neighbours' hints and defaults to the wrong field.
    QList<CampoForm> c{
        CampoForm::texto(QStringLiteral("nome"), tr("Nome"), false, 80),
        CampoForm::escolha(QStringLiteral("tipo"), tr("Tipo"), catalogos.tipos_dispositivo, true),
        CampoForm::texto(QStringLiteral("endereco"), tr("Endereço (IP ou hostname para coleta)"), false, 255),
        CampoForm::booleano(QStringLiteral("monitorar"), tr("Monitorar (coletar status e métricas)")),
        CampoForm::escolha(QStringLiteral("metodo"), tr("Método de coleta"), metodos(catalogos), true),
        CampoForm::senha(QStringLiteral("cred_snmp"), tr("Comunidade SNMP"), QString()),
        CampoForm::texto(QStringLiteral("cred_usuario"), tr("Usuário (SSH/SNMP)"), false, 255),
        CampoForm::senha(QStringLiteral("cred_senha"), tr("Senha"), QString()),
        CampoForm::booleano(QStringLiteral("acesso_ssh"), tr("Permite acesso SSH (habilita comandos e a IA por SSH)")),
    };
    c[0].ajuda = tr("Ex.: Router_Torre_Sul");
    c[1].semAsterisco = true;
    c[1].valor = QStringLiteral("ROTEADOR_MIKROTIK");
    c[2].ajuda = tr("Ex.: 10.0.0.1");
    // Monitoring starts switched on, so checar asks for an address unless the user unticks it.
    c[3].valor = true;
    c[4].semAsterisco = true;
    c[4].valor = QStringLiteral("AUTO");
    c[5].semAparar = true;
    // senha is called without a length, so the limit of 255 is set afterwards here and for c[7].
    c[5].tamanhoMaximo = 255;
    c[6].semAparar = true;
    c[7].semAparar = true;
    c[7].tamanhoMaximo = 255;
    return c;
}

QString checar(const QJsonObject& v)
{
    // The value is trimmed first, so a name made only of spaces counts as missing.
    if (v.value(L("nome")).toString().trimmed().isEmpty())
        return tr("Informe o nome.");
    if (v.value(L("monitorar")).toBool() && v.value(L("endereco")).toString().trimmed().isEmpty())
        return tr("Informe o endereço (IP/hostname) para monitorar o dispositivo.");
    return {};
}

void ajustarCorpo(QJsonObject& corpo)
{
    // The key is removed, not blanked; with other methods the body stays as it was.
    if (ehRouterOs(corpo.value(L("metodo")).toString()))
        corpo.remove(QStringLiteral("cred_snmp"));
}

QString mensagemDeSucesso(const QJsonObject& corpo)
{
    const QString nome = corpo.value(L("nome")).toString().trimmed();
    return tr("“%1” cadastrado no mapa.").arg(nome)
        + (corpo.value(L("monitorar")).toBool()
               ? tr(" A coleta começa no próximo ciclo (até 15s para o status aparecer).")
               : tr(" Monitoramento desligado — só o desenho."));
}

QString subtitulo(int rede, const QString& nomeRede)
{
    // Any code below 1 means no network; code 7 with an empty name is shown as "#7".
    if (rede < 1)
        return tr("Sem rede (grupo “Sem rede” do mapa).");
    return tr("Entra na rede “%1” e já começa a ser coletado.")
        .arg(nomeRede.isEmpty() ? QStringLiteral("#%1").arg(rede) : nomeRede);
}

}
