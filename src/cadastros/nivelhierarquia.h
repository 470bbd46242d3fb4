#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

#include "cadastros/campoform.h"

namespace zarn {

// A definição de um nível da hierarquia (estados, cidades, empresas, salas)
// como o servidor a manda: nomes e os campos do formulário do nível.
struct NivelHierarquia {
    QString tipo;     // "estados", "cidades", "empresas" ou "salas"
    QString singular; // nome de um item, para títulos e dicas
    QString plural;
    QString pai;      // tipo do nível de cima (só guardado)
    QList<CampoForm> campos;

    // Lê um nível de "/hierarquia_campos.php"; chaves ausentes dão vazio.
    static NivelHierarquia deJson(const QJsonObject& nivel);
    // Um campo do nível: "textarea" (exatamente) vira Longo; o resto, Texto.
    static CampoForm campoDeJson(const QJsonObject& campo);
};

// O nível que se cria dentro de tipo (tabela fixa do cliente); vazio para
// "salas", o último, e para tipos desconhecidos.
QString nivelFilho(const QString& tipo);

}
