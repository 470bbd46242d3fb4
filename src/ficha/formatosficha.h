#pragma once
#include <QColor>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <limits>

#include "nucleo/estado.h"
#include "nucleo/tema.h"

// Textos e regras pequenas da ficha do dispositivo, sem widget nenhum: a idade
// de uma amostra, a linha de estado do cabeçalho, os tamanhos e as cores do
// Wi-Fi. Ficam aqui para serem testadas uma a uma e usadas por todas as abas.
namespace zarn {

// Chave de ordem de um valor ausente: vai para depois de todos os reais.
inline constexpr double ORDEM_AUSENTE = std::numeric_limits<double>::max();

// Cor fixa de "atenção" do Wi-Fi (sinal e CCQ medianos), igual em todo tema.
inline const QColor COR_ATENCAO_WIFI{0xd9, 0x77, 0x06};

// Presente: a chave existe e não é nula nem indefinida.
inline bool presente(const QJsonValue& v) { return !v.isNull() && !v.isUndefined(); }

// "atualizado agora", "atualizado há 12 s", "atualizado há 3 min"; vazio
// quando o texto não é uma data "yyyy-MM-dd HH:mm:ss" (UTC).
QString textoIdadeAmostra(const QString& atualizado, const QDateTime& agoraUtc);

// "59s", "1min", "1h 0min", "1d 0h"; "—" para ausente.
QString formatarIdade(const QJsonValue& valor);

// "1023 B", "1.5 KB" … até "TB"; "—" para ausente.
QString formatarBytes(const QJsonValue& valor);

// A linha de estado do cabeçalho a partir do estado do mapa, e a cor dela.
QString linhaDeEstado(const Estado& estado);
// Itens juntados por "  ·  " que só quebram entre um item e outro: por dentro
// e antes do ponto os espaços são inseparáveis.
QString juntarSemQuebrarItens(const QStringList& itens);
QColor corDaLinhaDeEstado(const Estado& estado, const Tema& tema);
PapelCor papelDaLinhaDeEstado(const Estado& estado);

// Categoria de uma interface: a chave da aba ("ETHERNET" … "OUTRA").
QString categoriaDaInterface(const QString& categoria);

// IPv4 como número de 32 bits (primeiro octeto mais alto); ORDEM_AUSENTE para
// qualquer outro texto (IPv6, vazio, octeto acima de 255).
double ordemDoIp(const QString& ip);

// Cor de um sinal em dBm: bom a partir de -65, atenção até -78, ruim abaixo.
QColor corDoSinal(int dbm, const Tema& tema);
// Cor do aproveitamento (CCQ) em %: bom a partir de 80, atenção de 50 a 79.
QColor corDoCcq(int percentual, const Tema& tema);

}
