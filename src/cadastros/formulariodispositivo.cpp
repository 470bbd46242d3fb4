/*
 * Turns device data into the field list of a form, and a server reply into a device record.
 * camposDispositivo makes the base list; camposDoCadastro builds on it and puts in the values of
 * an existing record, such as one from cadastroDaResposta, while aplicarPadroesDeNovo fills
 * starting values for a new device. Network and room codes are ints in the record and text in the
 * form, where empty text means none. The functions keep no state between calls.
 */
#include "cadastros/formulariodispositivo.h"

#include <QCoreApplication>

namespace zarn {

namespace {

using L = QLatin1String;

constexpr int MAX_NOME = 80;
constexpr int MAX_TEXTO = 255;
constexpr int PORTA_MIN = 1;
constexpr int PORTA_MAX = 65535;
constexpr int INTERVALO_MIN = 5;
constexpr int INTERVALO_MAX = 86400;
constexpr int SSH_PADRAO = 22;
constexpr int ROUTEROS_PADRAO = 8728;
constexpr int INTERVALO_PADRAO = 60;

QString tr(const char* texto)
{
    return QCoreApplication::translate("TelaCadastros", texto);
}

// Text is not converted: "22" yields padrao, and so does a number with a fraction.
int inteiroDe(const QJsonValue& v, int padrao)
{
    return v.isDouble() ? v.toInt(padrao) : padrao;
}

// Choice fields compare text, so the code goes in as a string; 0 becomes "", which is the data of
// the "none" item.
QJsonValue codigoComoTexto(int codigo)
{
    return codigo > 0 ? QString::number(codigo) : QString();
}

}

// The order of this list must follow the CampoDispositivo enum, because the lines below and
// camposDoCadastro reach fields by index. A new field has to enter both at the same position.
QList<CampoForm> camposDispositivo(const Catalogos& catalogos, const ListaEscolhas& redes,
                                   const ListaEscolhas& salas, bool cadastroExistente)
{
    // The version is obligatory, so an empty catalogue would leave nothing to choose; "2c" is
    // offered in that case.
    const CampoForm::Opcoes versoes = catalogos.snmp_versoes.isEmpty()
        ? CampoForm::Opcoes{{QStringLiteral("2c"), QStringLiteral("2c")}}
        : catalogos.snmp_versoes;
    QList<CampoForm> c{
        CampoForm::texto(QStringLiteral("nome"), tr("Nome do dispositivo"), true, MAX_NOME),
        CampoForm::escolha(QStringLiteral("tipo"), tr("Tipo"), catalogos.tipos_dispositivo, true),
        CampoForm::texto(QStringLiteral("endereco"), tr("Endereço (IP ou hostname para coleta)"), false, MAX_TEXTO),
        CampoForm::escolha(QStringLiteral("metodo"), tr("Método de monitoramento"), catalogos.metodos_monitoramento,
                           true),
        CampoForm::inteiro(QStringLiteral("routeros_porta"), tr("Porta da API RouterOS"), false, PORTA_MIN,
                           PORTA_MAX),
        CampoForm::booleano(QStringLiteral("routeros_ssl"), tr("API RouterOS com SSL/TLS (porta padrão 8729)")),
        CampoForm::escolha(QStringLiteral("rede"), tr("Rede"), redes, false),
        CampoForm::escolha(QStringLiteral("sala"), tr("Sala (localização física)"), salas, false),
        CampoForm::inteiro(QStringLiteral("ssh_porta"), tr("Porta SSH"), false, PORTA_MIN, PORTA_MAX),
        CampoForm::escolha(QStringLiteral("snmp_versao"), tr("Versão SNMP"), versoes, true),
        CampoForm::inteiro(QStringLiteral("intervalo_seg"), tr("Tempo Para Gerar Dados (segundos)"), false,
                           INTERVALO_MIN, INTERVALO_MAX),
        CampoForm::booleano(QStringLiteral("monitorar"), tr("Monitoramento ativo")),
        CampoForm::booleano(QStringLiteral("acesso_ssh"), tr("Permite acesso SSH")),
        CampoForm::texto(QStringLiteral("cred_usuario"), tr("Usuário (SSH/SNMP)"), false, MAX_TEXTO),
        CampoForm::senha(QStringLiteral("cred_senha"), tr("Senha"), QString()),
        CampoForm::senha(QStringLiteral("cred_snmp"), tr("Comunidade SNMP"), QString()),
        CampoForm::longo(QStringLiteral("descricao"), tr("Descrição"), 0),
    };
    // Spaces can be part of a credential, so they are kept as typed. The two password calls pass
    // no length, so their limit is set here.
    for (int i : {CampoCredUsuario, CampoCredSenha, CampoCredSnmp}) {
        c[i].semAparar = true;
        c[i].tamanhoMaximo = MAX_TEXTO;
    }
    c[CampoMetodo].ajuda = tr("Com RouterOS API, a coleta usa a API do MikroTik (porta abaixo) com o Usuário/Senha "
                              "preenchidos mais abaixo — SNMP e SSH são ignorados.");
    c[CampoIntervalo].ajuda = tr("De quanto em quanto tempo o sistema visita o ativo e gera uma amostra (mínimo 5 s, "
                                 "padrão 60 s). Não altera o consumo medido do enlace — muda só o detalhe do gráfico "
                                 "e o volume gravado.");
    c[CampoRede].textoNenhum = tr("(nenhuma)");
    c[CampoSala].textoNenhum = tr("(nenhuma)");
    c[CampoMetodo].valor = QStringLiteral("AUTO");
    // The default type is set only if the catalogue offers it; otherwise the value stays unset and
    // the choice starts on its first option.
    for (const auto& [rotulo, valor] : std::as_const(c[CampoTipo].opcoes)) {
        if (valor == L("ROTEADOR_MIKROTIK")) {
            c[CampoTipo].valor = valor;
            break;
        }
    }
    // One title on the first credential is enough: the fields after it carry no section and fall
    // under it.
    c[CampoCredUsuario].secao = cadastroExistente
        ? tr("Credenciais do ativo (armazenadas cifradas) — em branco mantém; \"-\" apaga")
        : tr("Credenciais do ativo (armazenadas cifradas)");
    return c;
}

// Without the extra option the choice box would sit on its first item, and saving would replace
// the stored value with that one. The match is on the value, not the label.
void garantirOpcao(CampoForm& campo, const QString& valor, const QString& rotulo)
{
    if (valor.isEmpty())
        return;
    for (const auto& par : std::as_const(campo.opcoes)) {
        if (par.second == valor)
            return;
    }
    campo.opcoes.append({rotulo, valor});
}

// Missing or mistyped data takes a default instead of failing: with no "dispositivo" object the
// record has codigo 0 and SSH port 22, and an absent permission reads as false. podeEditar may be
// null.
DispositivoCadastro cadastroDaResposta(const QJsonObject& resposta, bool* podeEditar)
{
    const QJsonObject o = resposta.value(L("dispositivo")).toObject();
    DispositivoCadastro d;
    d.codigo = inteiroDe(o.value(L("codigo")), 0);
    d.nome = o.value(L("nome")).toString();
    d.tipo = o.value(L("tipo")).toString();
    d.endereco = o.value(L("endereco")).toString();
    d.rede.codigo = inteiroDe(o.value(L("rede")), 0);
    d.sala.codigo = inteiroDe(o.value(L("sala")), 0);
    d.monitorado = o.value(L("monitorar")).toBool(false);
    d.coleta.acesso_ssh = o.value(L("acesso_ssh")).toBool(false);
    d.coleta.ssh_porta = inteiroDe(o.value(L("ssh_porta")), SSH_PADRAO);
    d.coleta.snmp_versao = o.value(L("snmp_versao")).toString();
    d.coleta.intervalo_seg = inteiroDe(o.value(L("intervalo_seg")), INTERVALO_PADRAO);
    d.descricao = o.value(L("descricao")).toString();
    d.coleta.metodo = o.value(L("metodo")).toString();
    d.coleta.routeros_porta = inteiroDe(o.value(L("routeros_porta")), ROUTEROS_PADRAO);
    d.coleta.routeros_ssl = o.value(L("routeros_ssl")).toBool(false);
    if (podeEditar)
        *podeEditar = resposta.value(L("pode_editar")).toBool(false);
    return d;
}

QList<CampoForm> camposDoCadastro(const Catalogos& catalogos, const ListaEscolhas& redes,
                                  const ListaEscolhas& salas, const DispositivoCadastro& d)
{
    QList<CampoForm> c = camposDispositivo(catalogos, redes, salas, true);
    // cadastroDaResposta does not fill tipo_rotulo, so a type outside the catalogue coming from
    // there is shown by its raw value.
    garantirOpcao(c[CampoTipo], d.tipo, d.tipo_rotulo.isEmpty() ? d.tipo : d.tipo_rotulo);
    if (d.rede.codigo > 0)
        garantirOpcao(c[CampoRede], QString::number(d.rede.codigo), tr("Rede #%1 (atual)").arg(d.rede.codigo));
    if (d.sala.codigo > 0)
        garantirOpcao(c[CampoSala], QString::number(d.sala.codigo), tr("Sala #%1 (atual)").arg(d.sala.codigo));
    c[CampoNome].valor = d.nome;
    c[CampoTipo].valor = d.tipo;
    c[CampoEndereco].valor = d.endereco;
    // With network 7 missing from redes, the option "Rede #7 (atual)" was added above with value
    // "7", and this selects it. A code of 0 selects "(nenhuma)".
    c[CampoRede].valor = codigoComoTexto(d.rede.codigo);
    c[CampoSala].valor = codigoComoTexto(d.sala.codigo);
    c[CampoMonitorar].valor = d.monitorado;
    c[CampoMetodo].valor = d.coleta.metodo;
    c[CampoAcessoSsh].valor = d.coleta.acesso_ssh;
    c[CampoSshPorta].valor = d.coleta.ssh_porta;
    c[CampoSnmpVersao].valor = d.coleta.snmp_versao;
    c[CampoRouterosPorta].valor = d.coleta.routeros_porta;
    c[CampoRouterosSsl].valor = d.coleta.routeros_ssl;
    c[CampoIntervalo].valor = d.coleta.intervalo_seg;
    c[CampoDescricao].valor = d.descricao;
    return c;
}

// Matches by key rather than by index, so it also works on shorter or reordered lists and skips
// the fields they lack. Values of other fields stay as they were.
void aplicarPadroesDeNovo(QList<CampoForm>& campos)
{
    for (CampoForm& c : campos) {
        if (c.chave == L("ssh_porta"))
            c.valor = SSH_PADRAO;
        else if (c.chave == L("snmp_versao"))
            c.valor = QStringLiteral("2c");
        else if (c.chave == L("routeros_porta"))
            c.valor = ROUTEROS_PADRAO;
        else if (c.chave == L("intervalo_seg"))
            c.valor = INTERVALO_PADRAO;
    }
}

}
