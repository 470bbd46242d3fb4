#pragma once
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace zarn {

// A resposta de "/versao.php" como o atualizador e o "Sobre" a leem.
struct InfoVersao {
    // Um pacote do programa para uma plataforma.
    struct Download {
        QString url;
        QString sha256;    // hexadecimal, comparado sem olhar maiúsculas
        qint64 tamanho = 0; // bytes; 0 quando o servidor não informa
    };

    bool ok = false;
    QString versaoServidor;
    QString versaoApp;    // a versão mais nova deste programa que o servidor publica
    QString versaoMinima; // a mais antiga que ele ainda aceita
    QHash<QString, Download> downloads; // por chave de plataforma
};

// Nunca falha: o que falta ou vem de outro tipo fica vazio.
InfoVersao lerInfoVersao(const QJsonObject& resposta);

}
