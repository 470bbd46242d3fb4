#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zarn {

// O pouco que o cliente sabe de um arquivo de backup (.ZRB): a assinatura dos
// seis primeiros bytes. O resto (cifrado pelo servidor) nunca é lido aqui.
// Também os textos com que a página de backups mostra tamanhos e datas.
class ArquivoBackup {
public:
    static const QByteArray ASSINATURA; // "ZRBBKP"

    static bool temAssinatura(const QByteArray& inicio);
    // "B", "KB", "MB" ou "GB", unidade escolhida antes de arredondar; números
    // no locale padrão, salvo os bytes (dígitos simples).
    static QString textoTamanho(double bytes);
    // "gerado_em" com "T" por espaço e "Z" por " UTC"; senão "modificado_em"
    // (segundos UTC) como "yyyy-MM-dd HH:mm UTC"; senão vazio.
    static QString textoData(const QJsonObject& backup);
    // MB com uma casa e ponto decimal, qualquer que seja o locale.
    static QString megabytes(qint64 bytes);
    // "/backup_baixar.php?arquivo=" com o nome em UTF-8 codificado por cento.
    static QString rotaBaixar(const QString& nome);
    // O nome que o diálogo de salvar propõe: só o nome, nunca um caminho.
    static QString nomeLocal(const QString& nomeDoServidor);
};

}
