// Rotas de demonstração das atualizações do servidor (versão instalada e
// disponível, configuração do serviço, histórico, e uma atualização que se
// agenda com "Atualizar agora", pode ser cancelada enquanto AGENDADA e depois
// anda sozinha pelas etapas até concluir) e do vigia da IA (resumo do dia,
// diagnósticos, propostas que se decidem e o diário). Tudo em memória.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTime>
#include <functional>
#include <memory>

#include "servidor/rotasdemo.h"
#include "servidor/respostasdemo.h"
#include "servidor/servidordemo.h"

namespace zarn::teste {

namespace {

const QString GET = QStringLiteral("GET");
const QString POST = QStringLiteral("POST");
// Quanto tempo a atualização pedida fica em cada etapa.
constexpr qint64 AGENDADA_MS = 30000;
// Each stage length is added to the ones before it in etapaAgora, so changing this one also moves
// the start of APLICANDO and the moment of completion.
constexpr qint64 BAIXANDO_MS = 10000;
constexpr qint64 APLICANDO_MS = 10000;

// Goes through fromUtf8 so that accented text such as "Recepção" keeps its letters whatever the
// platform's 8-bit encoding is.
QString L(const char* s)
{
    return QString::fromUtf8(s);
}

// The text is in the machine's local time, the default of fromMSecsSinceEpoch, with no seconds.
QString quando(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// A value that is missing or is not a string becomes an empty string and so fails. "03:00" passes,
// "24:00" does not.
bool horaValida(const QJsonValue& v)
{
    return QTime::fromString(v.toString(), QStringLiteral("HH:mm")).isValid();
}

// State shared by the update routes. No timer runs here: the stage is worked out from the clock on
// each request, and the end of an update is only recorded when a request calls avancar. The
// function anuncia must be set before json() or disponivelAgora() is called, since calling an
// empty std::function throws.
struct EstadoAtualizacoes {
    QString instalada = QStringLiteral("2026.1.4");
    // A versão nova e o que muda saem da amostra (a mesma do aviso ao entrar).
    QString disponivel;
    // Goes with disponivel: both are loaded from the same sample and avancar clears them together.
    QJsonArray mudancas;
    // Falso (definirAvisoAtualizacao): nenhuma versão nova é anunciada.
    std::function<bool()> anuncia;
    // Starts 25 minutes in the past, so the first page shown already has a plausible last check.
    qint64 verificadaEm = QDateTime::currentMSecsSinceEpoch() - 25 * 60 * 1000;
    // Holds just the keys that atualizacoes_salvar.php replaces. json() copies this object and
    // adds the computed ones to the copy, so those never end up stored here.
    QJsonObject config{{"url", L("https://atualizacoes.nimbra.com.br/zarn/versao.json")},
                       {"automatica", true},
                       {"janela_inicio", L("03:00")},
                       {"janela_fim", L("05:00")}};
    // New entries go to the front, through registrar.
    QJsonArray historico;
    // A atualização em andamento: código (0 = nenhuma), quando foi pedida e por quem.
    int codigo = 0;
    // Has meaning only while codigo is above 0. It is not reset when an update ends or is
    // cancelled.
    qint64 pedidaEm = 0;
    QString pedidaPor;
    // Incremented before use, so the first update requested gets code 4. A cancelled update's
    // number is not used again.
    int ultimoCodigo = 3;

    // Compares the elapsed time with running totals of the stage lengths: up to 29,999 ms it is
    // AGENDADA, from 30,000 BAIXANDO, from 40,000 APLICANDO and from 50,000 CONCLUIDA. It does not
    // look at codigo, so the caller must check first that an update is in progress.
    QString etapaAgora(qint64 agora) const
    {
        const qint64 passou = agora - pedidaEm;
        if (passou < AGENDADA_MS)
            return QStringLiteral("AGENDADA");
        if (passou < AGENDADA_MS + BAIXANDO_MS)
            return QStringLiteral("BAIXANDO");
        if (passou < AGENDADA_MS + BAIXANDO_MS + APLICANDO_MS)
            return QStringLiteral("APLICANDO");
        return QStringLiteral("CONCLUIDA");
    }

    // Takes both versions and the user from the current fields, so it has to be called before the
    // caller changes instalada or disponivel.
    void registrar(const QString& status, const QString& mensagem)
    {
        historico.prepend(QJsonObject{{"criado_em", quando(QDateTime::currentMSecsSinceEpoch())},
                                      {"versao_de", instalada},
                                      {"versao_para", disponivel},
                                      {"origem", L("MANUAL")},
                                      {"status", status},
                                      {"etapa", QString()},
                                      {"mensagem", mensagem},
                                      {"solicitado_por", pedidaPor}});
    }

    // Faz a atualização pedida andar com o relógio; concluída, vira a instalada.
    void avancar()
    {
        // Without this exit, the zero or old pedidaEm would read as CONCLUIDA and each request
        // would add a false entry to the history.
        if (codigo == 0)
            return;
        if (etapaAgora(QDateTime::currentMSecsSinceEpoch()) == QLatin1String("CONCLUIDA")) {
            // The entry comes first because registrar reads both versions. After the next two
            // lines it would show the new version as the origin and an empty destination.
            registrar(QStringLiteral("CONCLUIDA"), L("Teste de saúde aprovado."));
            instalada = disponivel;
            disponivel.clear();
            mudancas = {};
            // Ends the update, so the next call returns at once and the completion is recorded a
            // single time. With disponivel now empty, a further request to apply is refused.
            codigo = 0;
        }
    }

    // Hides the version without erasing it: disponivel stays stored, so an update already
    // requested goes on even while nothing is announced.
    QString disponivelAgora() const { return anuncia() ? disponivel : QString(); }

    // Not const, because reading the state may also finish an update. Since avancar runs before
    // any field is copied, a request made 50 s after the update was asked for already shows the
    // new version installed and an empty em_andamento.
    QJsonObject json()
    {
        avancar();
        QJsonObject a = config;
        const QString nova = disponivelAgora();
        a.insert(QStringLiteral("versao_instalada"), instalada);
        // With nothing to announce the field goes out as null, not as an empty string, and the
        // list of changes goes out empty with it.
        a.insert(QStringLiteral("versao_disponivel"), nova.isEmpty() ? QJsonValue() : QJsonValue(nova));
        a.insert(QStringLiteral("mudancas"), nova.isEmpty() ? QJsonArray() : mudancas);
        a.insert(QStringLiteral("verificada_em"), quando(verificadaEm));
        a.insert(QStringLiteral("ultimo_erro"), QString());
        a.insert(QStringLiteral("daemon_ativo"), true);
        a.insert(QStringLiteral("instalacao_fonte"), false);
        a.insert(QStringLiteral("migracao_pendente"), false);
        a.insert(QStringLiteral("historico"), historico);
        if (codigo > 0) {
            const QString etapa = etapaAgora(QDateTime::currentMSecsSinceEpoch());
            // Uses disponivel directly, not disponivelAgora(), so the target version still appears
            // when announcements are switched off halfway through.
            a.insert(QStringLiteral("em_andamento"),
                     QJsonObject{{"codigo", codigo},
                                 {"status", etapa},
                                 {"versao_para", disponivel},
                                 {"etapa", etapa == QLatin1String("AGENDADA") ? QString() : L("pacote assinado")},
                                 {"mensagem", etapa == QLatin1String("AGENDADA") ? L("começa em instantes")
                                                                                 : QString()}});
        } else {
            // The key stays present as an empty object, so its type is the same with or without an
            // update.
            a.insert(QStringLiteral("em_andamento"), QJsonObject{});
        }
        return a;
    }
};

// State behind the vigia and policy routes. Decisions shrink propostas and the policy form edits
// politicas, while diario and the report keep their initial content.
struct EstadoVigia {
    QJsonArray propostas{
        QJsonObject{{"codigo", 7}, {"nome_dispositivo", L("SW-Core-01")}, {"atual", L("60")}, {"proposto", L("30")},
                    {"justificativa", L("Picos de CPU de menos de um minuto passam entre duas coletas; coletar a "
                                        "cada 30 s mostra a causa.")}},
        QJsonObject{{"codigo", 8}, {"nome_dispositivo", L("AP-Recepção")}, {"atual", L("30")}, {"proposto", L("120")},
                    {"justificativa", L("Sem variação nos últimos 14 dias; menos coletas aliviam o rádio.")}}};
    QJsonArray diario{
        QJsonObject{{"nome_dispositivo", L("Câmera Bloco B")}, {"acao", L("Reiniciar porta PoE")},
                    {"resultado", L("SUCESSO")}, {"condicao", L("Sem resposta a ping por 10 min")},
                    {"detalhe", L("voltou em 95 s")}, {"criada_em", L("18/12/2026 07:42")}},
        QJsonObject{{"nome_dispositivo", L("Link Vitória")}, {"acao", L("Abrir chamado")},
                    {"resultado", L("RECUSADA")}, {"condicao", L("Uso acima de 90% por 30 min")},
                    {"detalhe", QString()}, {"criada_em", L("17/12/2026 15:10")}}};

    // The fields condicao and acao hold keys from catalogos(), with the labels and the unit copied
    // beside them. A null dispositivo stands for all the monitored devices.
    QJsonArray politicas{
        QJsonObject{{"codigo", 1}, {"dispositivo", 12}, {"nome_dispositivo", L("Câmera Bloco B")},
                    {"condicao", L("sem_resposta")}, {"condicao_rotulo", L("Sem resposta a ping")}, {"limiar", 10},
                    {"unidade", L("min")}, {"acao", L("reiniciar_poe")}, {"acao_rotulo", L("Reiniciar a porta PoE")},
                    {"parametro", QString()}, {"ativo", true}},
        QJsonObject{{"codigo", 2}, {"dispositivo", QJsonValue()}, {"nome_dispositivo", L("Todos os monitorados")},
                    {"condicao", L("cpu_alta")}, {"condicao_rotulo", L("CPU acima de")}, {"limiar", 90},
                    {"unidade", L("%")}, {"acao", L("ping")}, {"acao_rotulo", L("Testar com ping")},
                    {"parametro", L("8.8.8.8")}, {"ativo", false}}};
    // Has to start at the highest code listed above. It only goes up, so if policy 3 is created
    // and then deleted, the next one is 4.
    int ultimaPolitica = 2;

    // Used twice: sent to the client to fill the form, and read by the POST route to validate what
    // comes back. The limits offered and the limits enforced therefore come from the same place,
    // such as 1 to 120 min for sem_resposta.
    static QJsonObject catalogos()
    {
        return QJsonObject{
            {"dispositivos", QJsonArray{QJsonObject{{"codigo", 12}, {"nome", L("Câmera Bloco B")}},
                                        QJsonObject{{"codigo", 3}, {"nome", L("SW-Core-01")}}}},
            {"condicoes", QJsonArray{QJsonObject{{"chave", L("sem_resposta")}, {"rotulo", L("Sem resposta a ping")},
                                                 {"unidade", L("min")}, {"min", 1}, {"max", 120}, {"padrao", 10}},
                                     QJsonObject{{"chave", L("cpu_alta")}, {"rotulo", L("CPU acima de")},
                                                 {"unidade", L("%")}, {"min", 50}, {"max", 100}, {"padrao", 90}}}},
            {"acoes", QJsonArray{QJsonObject{{"chave", L("reiniciar_poe")}, {"rotulo", L("Reiniciar a porta PoE")},
                                             {"parametro", false}},
                                 QJsonObject{{"chave", L("ping")}, {"rotulo", L("Testar com ping")},
                                             {"parametro", true}}}}};
    }

    // Only propostas and diario come from the state. The configuration is handed in by the route,
    // and the report and open diagnoses are fixed text.
    QJsonObject json(const QJsonObject& configServidor) const
    {
        return QJsonObject{
            {"ok", true},
            {"configuracoes", configServidor},
            {"relatorio",
             QJsonObject{{"periodo_em", L("17/12/2026")},
                         {"texto", L("Dia estável: 2 quedas curtas no Link Vitória (operadora), a câmera do bloco B "
                                     "foi reiniciada pela política de PoE e voltou. CPU do SW-Core-01 com picos "
                                     "às 14h; proposta de coleta mais fina em aberto.")},
                         {"gerado_em", L("18/12/2026 06:00")}}},
            {"abertos", QJsonArray{QJsonObject{{"nome_dispositivo", L("Link Vitória")},
                                               {"tipo_rotulo", L("Enlace")},
                                               {"severidade_rotulo", L("Alta")},
                                               {"diagnostico", L("Uso acima de 90% no horário comercial há 2 dias; "
                                                                 "a banda contratada não comporta o tráfego.")},
                                               {"aberto_em", L("16/12/2026 14:05")}}}},
            {"propostas", propostas},
            {"diario", diario}};
    }
};

// Replaces the whole history, so it belongs before any call to registrar. Automatic updates have a
// null solicitado_por because nobody asked for them.
void semear(EstadoAtualizacoes& e)
{
    e.historico = QJsonArray{
        QJsonObject{{"criado_em", L("02/12/2026 03:10")}, {"versao_de", L("2026.1.3")}, {"versao_para", L("2026.1.4")},
                    {"origem", L("AUTOMATICA")}, {"status", L("CONCLUIDA")}, {"etapa", QString()},
                    {"mensagem", L("Teste de saúde aprovado.")}, {"solicitado_por", QJsonValue()}},
        QJsonObject{{"criado_em", L("18/11/2026 03:05")}, {"versao_de", L("2026.1.2")}, {"versao_para", L("2026.1.3")},
                    {"origem", L("AUTOMATICA")}, {"status", L("REVERTIDA")}, {"etapa", L("teste de saúde")},
                    {"mensagem", L("API não respondeu em 60 s; voltou à 2026.1.2.")}, {"solicitado_por", QJsonValue()}},
        QJsonObject{{"criado_em", L("19/11/2026 14:40")}, {"versao_de", L("2026.1.2")}, {"versao_para", L("2026.1.3")},
                    {"origem", L("MANUAL")}, {"status", L("CONCLUIDA")}, {"etapa", QString()},
                    {"mensagem", QString()}, {"solicitado_por", L("demo")}},
    };
}

}

// Registers the routes and gives them their state. The handlers hold it through shared_ptr copies,
// so it outlives this function and is common to all the routes of each group. The server is
// captured as a plain pointer, so it must still exist whenever one of those handlers runs.
void registrarDemoVigia(ServidorDemo& demo)
{
    auto e = std::make_shared<EstadoAtualizacoes>();
    semear(*e);
    ServidorDemo* d = &demo;
    // If a key is missing from the sample, the conversions give an empty string and an empty
    // array, which the rest of the code treats as no new version.
    const QJsonObject amostra =
        ServidorDemo::lerAmostraJson(QStringLiteral("atualizacoes.json")).value(QStringLiteral("atualizacoes")).toObject();
    e->disponivel = amostra.value(QStringLiteral("versao_disponivel")).toString();
    e->mudancas = amostra.value(QStringLiteral("mudancas")).toArray();
    // Reads the flag on each call instead of copying it, so a change made after registration takes
    // effect on the next request.
    e->anuncia = [d] { return d->m_avisoAtualizacao; };
    // Common success answer of the update routes: the full state after the action. Because it goes
    // through json(), it also moves a pending update forward.
    auto ok = [e] { return RespostaRoteirizada::json({{"ok", true}, {"atualizacoes", e->json()}}); };

    auto vigia = std::make_shared<EstadoVigia>();
    demo.rotaManipulador(GET, QStringLiteral("/app/vigia.php"), [vigia](const RequisicaoGravada&) {
        return RespostaRoteirizada::json(vigia->json(QJsonObject{
            {"ativo", true}, {"intervalo_min", 5}, {"pode_agir", true}, {"pode_reiniciar", false}}));
    });
    // Approving and refusing have the same effect here: the proposal leaves the list. The decision
    // is only checked for being one of the two words, and nothing is written to the diary.
    demo.rotaManipulador(POST, QStringLiteral("/app/vigia_proposta.php"), [vigia](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const QString decisao = corpo.value(QStringLiteral("decisao")).toString();
        if (decisao != QLatin1String("aprovar") && decisao != QLatin1String("recusar"))
            return falha(400, L("Decisão desconhecida."));
        for (int i = 0; i < vigia->propostas.size(); ++i) {
            if (vigia->propostas.at(i).toObject().value(QStringLiteral("codigo")).toInt()
                == corpo.value(QStringLiteral("codigo")).toInt()) {
                // Returning right after the removal matters, since removeAt shifts the later
                // indexes. Deciding the same proposal a second time finds nothing and gets the
                // 404.
                vigia->propostas.removeAt(i);
                return RespostaRoteirizada::json({{"ok", true}});
            }
        }
        return falha(404, L("Proposta não encontrada (já decidida?)."));
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/politicas_ia.php"), [vigia](const RequisicaoGravada&) {
        return RespostaRoteirizada::json(
            {{"ok", true}, {"politicas", vigia->politicas}, {"catalogos", EstadoVigia::catalogos()}});
    });
    // One route creates, edits and deletes. Codigo 2 finds the seeded policy at index 1 and
    // replaces it. A missing or unknown code, such as 99, leaves i at -1, which is an error only
    // when deleting. Otherwise a new policy is created with its own number.
    demo.rotaManipulador(POST, QStringLiteral("/app/politicas_ia.php"), [vigia](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const int codigo = corpo.value(QStringLiteral("codigo")).toInt();
        int i = -1;
        for (int k = 0; k < vigia->politicas.size(); ++k) {
            if (vigia->politicas.at(k).toObject().value(QStringLiteral("codigo")).toInt() == codigo)
                i = k;
        }
        // Only the number 1 counts: toInt gives 0 for true or for "1", and such a request goes on
        // as a save.
        if (corpo.value(QStringLiteral("excluir")).toInt() == 1) {
            if (i < 0)
                return falha(404, L("Política não encontrada."));
            vigia->politicas.removeAt(i);
            return RespostaRoteirizada::json({{"ok", true}});
        }
        const QJsonObject cat = EstadoVigia::catalogos();
        // Stays empty when no key in the catalogue matches, and that emptiness is what the check
        // further down uses to refuse an unknown condition. The action below works the same way.
        QJsonObject condicao;
        for (const QJsonValue& v : cat.value(QStringLiteral("condicoes")).toArray()) {
            if (v.toObject().value(QStringLiteral("chave")) == corpo.value(QStringLiteral("condicao")))
                condicao = v.toObject();
        }
        QJsonObject acao;
        for (const QJsonValue& v : cat.value(QStringLiteral("acoes")).toArray()) {
            if (v.toObject().value(QStringLiteral("chave")) == corpo.value(QStringLiteral("acao")))
                acao = v.toObject();
        }
        if (condicao.isEmpty() || acao.isEmpty())
            return falha(400, L("Escolha a condição e a ação."));
        // A missing limit, a text such as "10" or a fraction such as 10.5 becomes 0, which is
        // below the minimum of both conditions (1 and 50) and is refused.
        const int limiar = corpo.value(QStringLiteral("limiar")).toInt();
        if (limiar < condicao.value(QStringLiteral("min")).toInt() || limiar > condicao.value(QStringLiteral("max")).toInt())
            return falha(400, L("Limiar fora da faixa da condição."));
        // Expected as text, unlike the other numbers: "12" gives the name of the camera and is
        // stored as the number 12, while an empty string keeps the general name and is stored as
        // null.
        const QString disp = corpo.value(QStringLiteral("dispositivo")).toString();
        QString nome = L("Todos os monitorados");
        for (const QJsonValue& v : cat.value(QStringLiteral("dispositivos")).toArray()) {
            if (QString::number(v.toObject().value(QStringLiteral("codigo")).toInt()) == disp)
                nome = v.toObject().value(QStringLiteral("nome")).toString();
        }
        // The counter is only incremented when creating, and only after the checks have passed, so
        // neither a refused request nor an edit uses up a number.
        const QJsonObject politica{{"codigo", i >= 0 ? codigo : ++vigia->ultimaPolitica},
                                   {"dispositivo", disp.isEmpty() ? QJsonValue() : QJsonValue(disp.toInt())},
                                   {"nome_dispositivo", nome},
                                   {"condicao", condicao.value(QStringLiteral("chave"))},
                                   {"condicao_rotulo", condicao.value(QStringLiteral("rotulo"))},
                                   {"limiar", limiar},
                                   {"unidade", condicao.value(QStringLiteral("unidade"))},
                                   {"acao", acao.value(QStringLiteral("chave"))},
                                   {"acao_rotulo", acao.value(QStringLiteral("rotulo"))},
                                   {"parametro", corpo.value(QStringLiteral("parametro"))},
                                   {"ativo", corpo.value(QStringLiteral("ativo")).toInt() == 1}};
        // An edit keeps the policy at its place in the list, and a new one goes to the end.
        if (i >= 0)
            vigia->politicas.replace(i, politica);
        else
            vigia->politicas.append(politica);
        return RespostaRoteirizada::json({{"ok", true}});
    });

    demo.rotaManipulador(GET, QStringLiteral("/app/atualizacoes.php"), [ok](const RequisicaoGravada&) { return ok(); });
    // Looks nothing up: only the time of the check changes, and the version on offer stays as it
    // was.
    demo.rotaManipulador(POST, QStringLiteral("/app/atualizacoes_verificar.php"), [e, ok](const RequisicaoGravada&) {
        e->verificadaEm = QDateTime::currentMSecsSinceEpoch();
        return ok();
    });
    // The call to avancar comes first because an update may have ended since the last request.
    // Asking again after 60 s completes the first one and answers that there is no new version,
    // while asking after 20 s answers that one is already in progress.
    demo.rotaManipulador(POST, QStringLiteral("/app/atualizacoes_aplicar.php"), [e, d, ok](const RequisicaoGravada&) {
        e->avancar();
        if (e->disponivelAgora().isEmpty())
            return falha(409, L("Não há versão nova para aplicar."));
        if (e->codigo > 0)
            return falha(409, L("Já há uma atualização em andamento."));
        e->codigo = ++e->ultimoCodigo;
        e->pedidaEm = QDateTime::currentMSecsSinceEpoch();
        // Stored at the time of the request, since the history entry is written later by another
        // request, when the user data may have changed.
        e->pedidaPor = d->m_dadosUsuario.value(QStringLiteral("usuario")).toString();
        return ok();
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/atualizacoes_cancelar.php"), [e, ok](const RequisicaoGravada& r) {
        e->avancar();
        // Testing for 0 first matters: a body without codigo also reads as 0 and would otherwise
        // match the idle state.
        if (e->codigo == 0 || r.json().value(QStringLiteral("codigo")).toInt() != e->codigo)
            return falha(404, L("Essa atualização não está em andamento."));
        // The clock decides, not a stored state: 29 s after the request it can still be cancelled,
        // at 30 s it no longer can.
        if (e->etapaAgora(QDateTime::currentMSecsSinceEpoch()) != QLatin1String("AGENDADA"))
            return falha(409, L("A atualização já começou e não pode mais ser cancelada."));
        // Leaves disponivel untouched, so the same version can be requested again and gets the
        // next code.
        e->registrar(QStringLiteral("CANCELADA"), L("Cancelada antes de começar."));
        e->codigo = 0;
        return ok();
    });
    demo.rotaManipulador(POST, QStringLiteral("/app/atualizacoes_salvar.php"), [e, ok](const RequisicaoGravada& r) {
        const QJsonObject corpo = r.json();
        const QString url = corpo.value(QStringLiteral("url")).toString().trimmed();
        if (!url.isEmpty() && !url.startsWith(QLatin1String("https://")))
            return falha(400, L("O endereço das versões precisa ser https://."));
        // Each hour is checked on its own and the two are not compared, so a window from 23:00 to
        // 02:00 is accepted.
        if (!horaValida(corpo.value(QStringLiteral("janela_inicio")))
            || !horaValida(corpo.value(QStringLiteral("janela_fim"))))
            return falha(400, L("Informe a janela como HH:mm."));
        // Replaces the whole object, so the request must bring each field: without automatica, the
        // automatic mode is turned off.
        e->config = QJsonObject{{"url", url},
                                {"automatica", corpo.value(QStringLiteral("automatica")).toBool()},
                                {"janela_inicio", corpo.value(QStringLiteral("janela_inicio"))},
                                {"janela_fim", corpo.value(QStringLiteral("janela_fim"))}};
        return ok();
    });
}

} // namespace zarn::teste
