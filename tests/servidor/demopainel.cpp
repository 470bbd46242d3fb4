// A tela do próprio servidor na demonstração: uma máquina que muda devagar
// (CPU, memória, discos, rede e banco andando com o relógio), o cadastro com a
// senha de root em memória, e os pedidos de reinício e desligamento, que ficam
// anotados e nunca são executados.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>
#include <cmath>
#include <memory>

#include "servidor/rotasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

using L = QLatin1String;

// A double, so products with it are computed in floating point and cannot overflow an int.
constexpr double GIB = 1024.0 * 1024 * 1024;
// 9 days, 4 hours and 17 minutes come to 793020 seconds. This is the age the machine already has
// when the demo starts; the elapsed time is added to it.
constexpr qint64 UPTIME_INICIAL_SEG = 9 * 86400 + 4 * 3600 + 17 * 60;
// Um sinal de vida que passa de 300 s aparece como serviço parado.
constexpr qint64 CICLO_VIGIA_SEG = 420;

// One noted request, with its time already formatted as text. painelAgora shows the last one in
// the list.
struct PedidoEnergia {
    QString acao;
    QString quando;
    QString usuario;
};

// The state that changes between requests. registrarDemoPainel creates one and its handlers share
// it, so a saved record shows in the next reply; it lives in memory and starts afresh with the
// program.
struct EstadoServidor {
    // Zero point of the simulated clock. The moving values are functions of the seconds since this
    // moment, so they need no timer and no stored history.
    qint64 inicioMs = QDateTime::currentMSecsSinceEpoch();
    // The keys are the ones the client reads and the ones gravarCadastro writes back. nome is also
    // the text that has to be typed to confirm a restart or shutdown.
    QJsonObject cadastro{
        {"nome", "velmora-mon01"},
        {"endereco", "10.20.0.5"},
        {"porta_ssh", 22},
        {"usuario", "root"},
        {"descricao", "Servidor de monitoramento da matriz, rack 2."},
        {"intervalo_seg", 15},
        {"ativo", true},
        {"permite_energia", true},
        {"ultimo_erro", ""},
    };
    // Kept outside cadastro on purpose of use: painelAgora copies cadastro into its reply, and
    // there the password shows only as the tem_senha flag. Moving it into the object would send it
    // with each panel.
    QString senha = QStringLiteral("Raiz#Demo2026");
    QList<PedidoEnergia> pedidos; // anotados, nunca executados
};

// Errors have the same ok and mensagem keys whatever the status, so the client can show the text
// directly.
RespostaRoteirizada falhaDemo(int status, const QString& mensagem)
{
    return RespostaRoteirizada::json(QJsonObject{{"ok", false}, {"mensagem", mensagem}}, status);
}

// Takes milliseconds since the epoch and formats them in local time.
QString horaTexto(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Passeio lento e suave: a base mais ondas de períodos diferentes.
double onda(double t, double base, double amplitude, double periodo, double fase = 0)
{
    // The second sine has 35% of the amplitude and a much shorter period, so the result stays
    // within 1.35 times the amplitude around the base: base 31 and amplitude 9 give 18.85 to
    // 43.15. periodo divides t directly, so a full slow wave takes 2π times as long, about 440
    // seconds for 70. The same t gives the same value, which keeps repeated requests consistent.
    return base + amplitude * std::sin(t / periodo + fase) + amplitude * 0.35 * std::sin(t / (periodo * 0.23) + fase);
}

// Shifts the decimals, rounds and shifts back: 42.551 with one place becomes 425.51, then 426,
// then 42.6.
double arredonda(double v, int casas = 1)
{
    const double f = std::pow(10.0, casas);
    return std::round(v * f) / f;
}

// The 12 cores are repeated as a plain factor in the load figures of dadosAgora, so the two must
// change together.
QJsonObject identidade()
{
    return QJsonObject{{"hostname", "velmora-mon01"},
                       {"sistema", "Debian GNU/Linux 12 (bookworm)"},
                       {"kernel", "6.1.0-28-amd64"},
                       {"cpu_modelo", "Intel(R) Xeon(R) E-2236 CPU @ 3.40GHz"},
                       {"nucleos", 12}};
}

// Sizes come in as GiB and leave as bytes. Free space and percentage are derived from them so that
// they agree: 41.7 of 98 GiB gives 42.6%. The total must not be zero, as it is the divisor.
QJsonObject disco(const QString& dispositivo, const QString& ponto, double totalGib, double usadoGib, double inodes)
{
    const double total = totalGib * GIB;
    const double usado = usadoGib * GIB;
    return QJsonObject{{"dispositivo", dispositivo},
                       {"ponto", ponto},
                       {"total", total},
                       {"usado", usado},
                       {"livre", total - usado},
                       {"percentual", arredonda(100.0 * usado / total)},
                       {"inodes_percentual", inodes}};
}

// Os nove serviços do sistema com o último sinal de vida de cada um.
void servicos(QJsonObject& dados, double t)
{
    // Two values mean "none" here: an empty nome for a unit without a label, and a sinal of -1 for
    // one that sends no sign of life.
    struct Servico {
        const char* unidade;
        const char* nome;
        int reinicios;
        qint64 sinal; // idade do último sinal, segundos
    };
    // The remainder makes each age climb from 0 and fall back as if a new signal had arrived. For
    // the vigia, second 350 gives an age of 350, past the limit of 300, and second 430 gives 10
    // again.
    const qint64 s = qint64(t);
    const QList<Servico> lista{
        {"velmora-coletor.service", "Coletor SNMP", 0, s % 15},
        {"velmora-ping.service", "Ping dos ativos", 0, s % 5},
        {"velmora-fluxo.service", "Fluxo dos enlaces", 1, s % 30},
        {"velmora-alertas.service", "Alertas", 0, s % 20},
        {"velmora-ia-vigia.service", "Vigia da IA", 3, s % CICLO_VIGIA_SEG},
        {"velmora-email.service", "E-mail", 0, s % 60},
        {"velmora-whatsapp.service", "WhatsApp", 2, s % 45},
        {"velmora-backup.timer", "", 0, -1},
        {"postgresql@15-main.service", "", 0, -1},
    };
    QJsonObject daemons, nomes;
    QJsonArray sinais;
    const QString desde = horaTexto(QDateTime::currentMSecsSinceEpoch() - 3 * 86400 * 1000LL);
    for (const Servico& sv : lista) {
        // systemd reports an active timer as waiting and an active service as running, so the
        // substate depends on the unit's suffix.
        const bool timer = QString::fromLatin1(sv.unidade).endsWith(L(".timer"));
        daemons.insert(sv.unidade, QJsonObject{{"ok", true},
                                               {"estado", "active"},
                                               {"subestado", timer ? "waiting" : "running"},
                                               {"desde", desde},
                                               {"reinicios", sv.reinicios}});
        // Units without a name are left out of this table; the database gets its label from the
        // separate "servicos" table below.
        if (*sv.nome)
            nomes.insert(sv.unidade, sv.nome);
        // Skips the units marked -1, so that marker does not reach the client as an age.
        if (sv.sinal >= 0)
            sinais.append(QJsonObject{{"unidade", sv.unidade}, {"idade_seg", sv.sinal}});
    }
    dados.insert("daemons", daemons);
    dados.insert("rotulos", QJsonObject{{"daemons", nomes},
                                        {"servicos", QJsonObject{{"postgresql@15-main.service", "Banco de dados"}}}});
    dados.insert("heartbeats", sinais);
}

// Memory is given in MiB and sent in bytes; the CPU share is rounded to one place.
QJsonObject processo(int pid, const char* usuario, const char* comando, double cpu, double rssMib)
{
    return QJsonObject{{"pid", pid}, {"usuario", usuario}, {"comando", comando},
                       {"cpu", arredonda(cpu)}, {"rss", rssMib * 1024 * 1024}};
}

// Computes a full snapshot for the given moment from the elapsed time alone, without changing the
// state. painelAgora passes the time of the last collection, not the present, so the values move
// in steps. privilegiada adds the parts that need the SSH collection: services, sessions and
// restarts.
QJsonObject dadosAgora(const EstadoServidor& e, qint64 agoraMs, bool privilegiada)
{
    const double t = (agoraMs - e.inicioMs) / 1000.0;
    // With these numbers the wave stays well inside the limits, which matter only if base or
    // amplitude change. The one-minute load is derived from this value so that both move together:
    // 31% gives 0.31 * 12 * 0.52, or 1.93.
    const double cpu = qBound(2.0, onda(t, 31, 9, 70), 99.0);
    const double memTotal = 32 * GIB;
    // The wave peaks at about 21.1 GiB, below the 32 GiB total, so the available memory computed
    // from it stays positive.
    const double memUsada = onda(t, 19.5, 1.2, 240, 1) * GIB;
    const double cache = onda(t, 7.4, 0.4, 300, 2) * GIB;
    // O banco cresce cerca de 380 MB por dia; /var acompanha.
    const double crescimentoDia = 380.0 * 1024 * 1024;
    // Growth is spread over the seconds of a day, so after 86400 seconds the database is exactly
    // one day's growth larger. /var adds the same increase to its own 338 GiB, about 0.37 GiB a
    // day.
    const double banco = 18.4 * GIB + crescimentoDia * t / 86400.0;

    // Figures that describe the same thing are tied together. Network totals advance at the base
    // rate divided by 8, from bits to bytes: 84e6 becomes 10.5e6 per second. Table rows grow by
    // 24, 8 and 1 per second, the 33 used in linhas_24h. Both process lists hold the same five
    // processes, the second ordered by memory, so a change to one must be repeated in the other.
    QJsonObject dados{
        {"identidade", identidade()},
        {"uptime_seg", UPTIME_INICIAL_SEG + qint64(t)},
        {"cpu", QJsonObject{{"total", arredonda(cpu)},
                            {"detalhe", QJsonObject{{"usuario", arredonda(cpu * 0.62)},
                                                    {"sistema", arredonda(cpu * 0.27)},
                                                    {"espera_disco", arredonda(qMax(0.1, onda(t, 1.6, 1.1, 40)))}}}}},
        {"carga", QJsonObject{{"1min", arredonda(cpu / 100 * 12 * 0.52, 2)},
                              {"5min", arredonda(onda(t, 3.6, 0.5, 300), 2)},
                              {"15min", arredonda(onda(t, 3.4, 0.3, 900), 2)},
                              {"por_nucleo", arredonda(cpu / 100 * 0.52, 2)}}},
        {"memoria", QJsonObject{{"total", memTotal},
                                {"usada", memUsada},
                                {"disponivel", memTotal - memUsada},
                                {"cache", cache},
                                {"swap_total", 4 * GIB},
                                {"swap_usada", 0.31 * GIB},
                                {"percentual", arredonda(100 * memUsada / memTotal)}}},
        {"discos", QJsonArray{disco("/dev/nvme0n1p2", "/", 98, 41.7 + t / 86400.0 * 0.05, 18.2),
                              disco("/dev/nvme1n1p1", "/var", 457, 338 + banco / GIB - 18.4, 6.4),
                              disco("/dev/nvme0n1p1", "/boot", 0.94, 0.18, 0.4),
                              disco("/dev/sda1", "/backup", 1831, 1592, 0.9)}},
        {"rede", QJsonArray{
                     QJsonObject{{"nome", "eno1"},
                                 {"enderecos", QJsonArray{"10.20.0.5/24", "fe80::3eec:efff:fe41:9a10/64"}},
                                 {"rx_bps", std::round(onda(t, 84e6, 22e6, 50))},
                                 {"tx_bps", std::round(onda(t, 31e6, 9e6, 65, 1))},
                                 {"rx_total", 4.1e12 + 10.5e6 * t},
                                 {"tx_total", 1.6e12 + 3.9e6 * t},
                                 {"rx_erros", 0},
                                 {"tx_erros", 0}},
                     QJsonObject{{"nome", "eno2"},
                                 {"enderecos", QJsonArray{"192.168.100.5/24"}},
                                 {"rx_bps", std::round(onda(t, 2.1e6, 0.8e6, 35))},
                                 {"tx_bps", std::round(onda(t, 0.6e6, 0.2e6, 45))},
                                 {"rx_total", 2.3e11 + 0.26e6 * t},
                                 {"tx_total", 7.7e10 + 0.08e6 * t},
                                 {"rx_erros", 3},
                                 {"tx_erros", 0}},
                     QJsonObject{{"nome", "lo"},
                                 {"enderecos", QJsonArray{"127.0.0.1/8", "::1/128"}},
                                 {"rx_bps", std::round(onda(t, 4.2e5, 1e5, 20))},
                                 {"tx_bps", std::round(onda(t, 4.2e5, 1e5, 20))},
                                 {"rx_total", 9.8e10},
                                 {"tx_total", 9.8e10},
                                 {"rx_erros", 0},
                                 {"tx_erros", 0}},
                 }},
        {"processos_cpu",
         QJsonArray{processo(1312, "postgres", "postgres: velmora velmora 127.0.0.1(51244) SELECT", onda(t, 14, 5, 30), 412),
                    processo(988, "velmora", "/opt/velmora/bin/velmora-coletor --workers 16", onda(t, 9, 3, 45), 286),
                    processo(2210, "www-data", "php-fpm: pool www", onda(t, 4.5, 2, 20), 96),
                    processo(1003, "velmora", "/opt/velmora/bin/velmora-fluxo", onda(t, 3.1, 1, 60), 148),
                    processo(1040, "velmora", "/opt/velmora/bin/velmora-ia-vigia", onda(t, 1.4, 0.8, 90), 512)}},
        {"processos_memoria",
         QJsonArray{processo(1040, "velmora", "/opt/velmora/bin/velmora-ia-vigia", onda(t, 1.4, 0.8, 90), 512),
                    processo(1312, "postgres", "postgres: velmora velmora 127.0.0.1(51244) SELECT", onda(t, 14, 5, 30), 412),
                    processo(988, "velmora", "/opt/velmora/bin/velmora-coletor --workers 16", onda(t, 9, 3, 45), 286),
                    processo(1003, "velmora", "/opt/velmora/bin/velmora-fluxo", onda(t, 3.1, 1, 60), 148),
                    processo(2210, "www-data", "php-fpm: pool www", onda(t, 4.5, 2, 20), 96)}},
        {"banco", QJsonObject{{"total_bytes", banco},
                              {"crescimento_dia_bytes", crescimentoDia},
                              {"linhas_24h", qint64(2874310 + 33 * t)},
                              {"tabelas", QJsonArray{
                                              QJsonObject{{"nome", "metricas"}, {"bytes", banco * 0.61}, {"linhas", qint64(182400000 + 24 * t)}},
                                              QJsonObject{{"nome", "consumo_enlaces"}, {"bytes", banco * 0.22}, {"linhas", qint64(64100000 + 8 * t)}},
                                              QJsonObject{{"nome", "eventos"}, {"bytes", banco * 0.08}, {"linhas", qint64(3920000 + t)}},
                                              QJsonObject{{"nome", "ia_diario"}, {"bytes", banco * 0.03}, {"linhas", 48213}},
                                          }}}},
        {"temperaturas", QJsonArray{QJsonObject{{"zona", "Pacote da CPU"}, {"celsius", arredonda(onda(t, 51, 4, 80), 2)}},
                                    QJsonObject{{"zona", "NVMe 0"}, {"celsius", arredonda(onda(t, 41.25, 1.5, 200), 2)}},
                                    QJsonObject{{"zona", "NVMe 1"}, {"celsius", arredonda(onda(t, 43, 1.5, 220, 1), 2)}}}},
    };
    // Without the SSH collection these keys are absent from the data, not empty, so the client
    // must cope with both shapes.
    if (privilegiada) {
        servicos(dados, t);
        // Start times are counted back from the collection, so the sessions keep the same age, 47
        // minutes and 3 hours, however long the demo runs.
        dados.insert("sessoes",
                     QJsonArray{QJsonObject{{"usuario", "root"}, {"tty", "pts/0"}, {"origem", "10.20.0.77"},
                                            {"desde", horaTexto(agoraMs - 47 * 60 * 1000LL)}},
                                QJsonObject{{"usuario", "ana"}, {"tty", "tty1"}, {"origem", ""},
                                            {"desde", horaTexto(agoraMs - 3 * 3600 * 1000LL)}}});
        // Subtracting both the initial uptime and the elapsed time gives a fixed moment, the
        // demo's start minus 793020 seconds. It therefore agrees with uptime_seg in every
        // snapshot.
        dados.insert("reinicios",
                     QJsonArray{QStringLiteral("%1 — reinício pedido pelo painel (atualização do kernel)")
                                    .arg(horaTexto(agoraMs - UPTIME_INICIAL_SEG * 1000 - qint64(t) * 1000)),
                                QStringLiteral("2026-11-21 02:04:11 — queda de energia; voltou sozinho"),
                                QStringLiteral("2026-10-02 23:40:57 — manutenção do rack")});
    }
    return dados;
}

// Builds the reply for both the GET and the POST of the panel. What it contains depends on the
// user's rights and on whether the SSH collection can run with the present record.
QJsonObject painelAgora(const EstadoServidor& e, const QJsonObject& usuario, qint64 agoraMs)
{
    const bool admin = usuario.value(L("permissao")).toString() == L("ADMINISTRADOR");
    const QJsonArray direitos = usuario.value(L("permissoes")).toObject().value(L("servidor")).toArray();
    const bool podeEditar = admin || direitos.contains(QStringLiteral("editar"));
    // The collection needs both the active flag and a password; lacking either, the panel falls
    // back to the local source and carries a notice.
    const bool privilegiada = e.cadastro.value(L("ativo")).toBool() && !e.senha.isEmpty();
    // A coleta roda a cada "intervalo_seg": o dado tem a idade da última rodada.
    const qint64 intervaloMs = qMax(5, e.cadastro.value(L("intervalo_seg")).toInt()) * 1000LL;
    // Rounds the time down to the last collection. With 15 seconds, a request 37 seconds after the
    // start has a remainder of 7 and gets the data of second 30; requests within the same interval
    // see the same values.
    const qint64 coletaMs = agoraMs - (agoraMs - e.inicioMs) % intervaloMs;

    // The extra keys go into a copy, so they are not kept in the stored record.
    QJsonObject cadastro = e.cadastro;
    cadastro.insert("tem_senha", !e.senha.isEmpty());
    cadastro.insert("ultima_coleta", privilegiada ? horaTexto(coletaMs) : QString());
    // Energy actions need an administrator and the record's permission, while editing can also be
    // granted as a right. The POST routes test these conditions again. confirmacao_esperada is the
    // name that the energy route compares with.
    QJsonObject painel{
        {"dados", dadosAgora(e, coletaMs, privilegiada)},
        {"origem", privilegiada ? "SSH" : "LOCAL"},
        {"coletado_em", horaTexto(coletaMs)},
        {"cadastro", cadastro},
        {"pode_editar", podeEditar},
        {"pode_energia", admin && e.cadastro.value(L("permite_energia")).toBool()},
        {"confirmacao_esperada", e.cadastro.value(L("nome")).toString()},
    };
    // The password is tested first, so a record that is both inactive and without password gets
    // the notice about the password.
    if (!privilegiada)
        painel.insert("aviso", e.senha.isEmpty()
                                   ? QStringLiteral("Sem senha de root cadastrada: só o que o servidor web lê.")
                                   : QStringLiteral("A coleta por SSH está desligada: só o que o servidor web lê."));
    // Only the newest request is shown, and the key is absent until there is one.
    if (!e.pedidos.isEmpty()) {
        const PedidoEnergia& p = e.pedidos.last();
        painel.insert("ultimo_pedido",
                      QJsonObject{{"acao", p.acao},
                                  {"quando", p.quando},
                                  {"usuario", p.usuario},
                                  {"status", "REGISTRADO"},
                                  {"resultado", "demonstração: nada foi executado"}});
    }
    return painel;
}

// Valida e grava o corpo do cadastro; texto vazio quando deu certo.
QString gravarCadastro(EstadoServidor& e, const QJsonObject& corpo)
{
    // The checks all come before the first insert, so a refused body changes nothing, not even the
    // fields that were valid.
    const QString nome = corpo.value(L("nome")).toString().trimmed();
    const QString endereco = corpo.value(L("endereco")).toString().trimmed();
    const QJsonValue porta = corpo.value(L("porta_ssh"));
    const QJsonValue intervalo = corpo.value(L("intervalo_seg"));
    if (nome.isEmpty())
        return QStringLiteral("Informe o nome do servidor.");
    if (endereco.isEmpty())
        return QStringLiteral("Informe o endereço do servidor.");
    // isDouble refuses an absent port or one sent as text. toInt gives 0 for a number with a
    // fraction, so 22.5 fails the range as well.
    if (!porta.isDouble() || porta.toInt() < 1 || porta.toInt() > 65535)
        return QStringLiteral("Porta SSH inválida.");
    // The lower limit is the same 5 seconds that painelAgora enforces when it computes the last
    // collection.
    if (!intervalo.isDouble() || intervalo.toInt() < 5 || intervalo.toInt() > 3600)
        return QStringLiteral("O tempo entre coletas vai de 5 a 3600 segundos.");
    // The whole form is expected: a text field absent from the body is stored empty and an absent
    // flag is stored as false, not kept from before.
    e.cadastro.insert("nome", nome);
    e.cadastro.insert("endereco", endereco);
    e.cadastro.insert("porta_ssh", porta.toInt());
    e.cadastro.insert("usuario", corpo.value(L("usuario")).toString().trimmed());
    e.cadastro.insert("intervalo_seg", intervalo.toInt());
    e.cadastro.insert("ativo", corpo.value(L("ativo")).toBool());
    e.cadastro.insert("permite_energia", corpo.value(L("permite_energia")).toBool());
    e.cadastro.insert("descricao", corpo.value(L("descricao")).toString());
    // Em branco mantém a senha; "-" apaga.
    const QString senha = corpo.value(L("senha")).toString();
    // Unlike the other texts the password is not trimmed, so spaces in it are kept. Clearing it
    // also turns off the privileged part of the panel.
    if (senha == L("-"))
        e.senha.clear();
    else if (!senha.isEmpty())
        e.senha = senha;
    return {};
}

} // namespace

// Creates the state and registers the routes that work on it: reading and saving the panel, the
// energy request and the password lookup. Rights are read from the user's data at each request, so
// a change of user takes effect at once.
void registrarDemoPainel(ServidorDemo& demo)
{
    // Each handler holds a copy of this pointer, which keeps the state alive after the function
    // returns and makes a change by one visible to the others.
    auto estado = std::make_shared<EstadoServidor>();
    // A plain pointer with no ownership; the server must outlive its handlers.
    ServidorDemo* d = &demo;
    const QString GET = QStringLiteral("GET");
    const QString POST = QStringLiteral("POST");

    demo.rotaManipulador(GET, QStringLiteral("/app/servidor.php"), [estado, d](const RequisicaoGravada&) {
        return RespostaRoteirizada::json(QJsonObject{
            {"ok", true}, {"painel", painelAgora(*estado, d->m_dadosUsuario, QDateTime::currentMSecsSinceEpoch())}});
    });

    demo.rotaManipulador(POST, QStringLiteral("/app/servidor.php"), [estado, d](const RequisicaoGravada& r) {
        const QString perm = d->m_dadosUsuario.value(L("permissao")).toString();
        const QJsonArray direitos = d->m_dadosUsuario.value(L("permissoes")).toObject().value(L("servidor")).toArray();
        // The same rule that painelAgora uses for pode_editar; if one changes, the other must
        // follow, or the page would offer an edit that is refused here.
        if (perm != L("ADMINISTRADOR") && !direitos.contains(QStringLiteral("editar")))
            return falhaDemo(403, QStringLiteral("Seu perfil não edita o cadastro do servidor."));
        const QString erro = gravarCadastro(*estado, r.json());
        if (!erro.isEmpty())
            return falhaDemo(400, erro);
        // Answers with a freshly built panel, so the client sees the new record, and the effect of
        // a changed password or interval, without a second request.
        return RespostaRoteirizada::json(QJsonObject{
            {"ok", true}, {"painel", painelAgora(*estado, d->m_dadosUsuario, QDateTime::currentMSecsSinceEpoch())}});
    });

    // Reinício e desligamento: conferidos e anotados; a máquina de verdade nunca é tocada.
    demo.rotaManipulador(POST, QStringLiteral("/servidor_energia.php"), [estado, d](const RequisicaoGravada& r) {
        // The right to edit is not enough here. The user and the record's permission are checked
        // before the body is read, so those refusals do not depend on what was sent.
        if (d->m_dadosUsuario.value(L("permissao")).toString() != L("ADMINISTRADOR"))
            return falhaDemo(403, QStringLiteral("Só o administrador reinicia ou desliga o servidor."));
        if (!estado->cadastro.value(L("permite_energia")).toBool())
            return falhaDemo(403, QStringLiteral("O cadastro não permite reiniciar nem desligar por aqui."));
        const QJsonObject corpo = r.json();
        const QString acao = corpo.value(L("acao")).toString();
        // The comparison is exact, so these two words must arrive in capitals.
        if (acao != L("REINICIAR") && acao != L("DESLIGAR"))
            return falhaDemo(400, QStringLiteral("Ação desconhecida."));
        const QString nome = estado->cadastro.value(L("nome")).toString();
        // Outer spaces are ignored but case counts. The name is read from the current record, so
        // after a rename the new name has to be typed.
        if (corpo.value(L("confirmacao")).toString().trimmed() != nome)
            return falhaDemo(400, QStringLiteral("Confirmação não confere: digite \"%1\".").arg(nome));
        // Noting the request is its only effect: the uptime goes on and the panel shows this entry
        // as ultimo_pedido.
        estado->pedidos.append(PedidoEnergia{acao, horaTexto(QDateTime::currentMSecsSinceEpoch()),
                                             d->m_dadosUsuario.value(L("usuario")).toString()});
        const QString verbo = acao == L("REINICIAR") ? QStringLiteral("reinício") : QStringLiteral("desligamento");
        return RespostaRoteirizada::json(QJsonObject{
            {"ok", true},
            {"mensagem", QStringLiteral("Pedido de %1 registrado. Na demonstração nada é executado.").arg(verbo)}});
    });

    // Only an administrator gets the value, even though others may have the right to edit the
    // record. With no password stored the answer is still ok, with configurado false, so the
    // client can tell an empty password from a refusal.
    demo.definirCredencial(QStringLiteral("servidor.senha"), [estado, d](const RequisicaoGravada&, int) {
        if (d->m_dadosUsuario.value(L("permissao")).toString() != L("ADMINISTRADOR"))
            return falhaDemo(403, QStringLiteral("Só o administrador vê a senha do servidor."));
        return RespostaRoteirizada::json(
            QJsonObject{{"ok", true}, {"configurado", !estado->senha.isEmpty()}, {"valor", estado->senha}});
    });
}

} // namespace zarn::teste
