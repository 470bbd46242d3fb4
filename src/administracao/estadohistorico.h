#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QStringList>

namespace zarn {

// Os textos do estado do histórico de medições ("/manutencao.php") que a
// página "Sistema e IA" mostra sob os prazos de retenção. Funções puras: o
// locale é o padrão do programa, a hora é dada por quem chama.
class EstadoHistorico {
public:
    // O banco tem a migração de retenção: "migrado" ausente conta como sim.
    static bool migrado(const QJsonObject& resposta);
    // A linha de resumo (totais, "Detalhado desde", última manutenção e, com a
    // limpeza desligada, o alerta).
    static QString resumo(const QJsonObject& resposta, bool expurgoLigado);
    // As notas sob a tabela, em rich text, uma por item da lista.
    static QStringList notas(const QJsonObject& resposta, const QDateTime& agoraUtc);
    // A agregação por hora está atrasada: o texto ("yyyy-MM-dd HH:mm:ss", UTC)
    // fica mais de duas horas antes de agora; texto inválido nunca atrasa.
    static bool agregacaoAtrasada(const QString& texto, const QDateTime& agoraUtc);
};

}
