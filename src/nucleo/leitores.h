#pragma once
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "nucleo/alerta.h"
#include "nucleo/catalogos.h"
#include "nucleo/codigonome.h"
#include "nucleo/coleta.h"
#include "nucleo/credenciais.h"
#include "nucleo/dispositivocadastro.h"
#include "nucleo/enlace.h"
#include "nucleo/estado.h"
#include "nucleo/itempainel.h"
#include "nucleo/mapa.h"
#include "nucleo/prefsmapa.h"
#include "nucleo/seriemetrica.h"
#include "nucleo/seriesdispositivo.h"

namespace zarn {

// Leitores das respostas do servidor para os tipos do modelo. Nunca
// rejeitam: o que falta ou vem torto assume o padrão de cada campo.

// Registros, um objeto de resposta cada.
No lerNo(const QJsonObject& item, bool ehObjeto);
Enlace lerEnlace(const QJsonObject& item);
Rede lerRede(const QJsonObject& item);
RedeConexao lerRedeConexao(const QJsonObject& item);
Sala lerSala(const QJsonObject& item);
PrefsMapa lerPrefsMapa(const QJsonObject& prefs);
QList<std::pair<QString, QString>> lerOpcoes(const QJsonObject& catalogos, const QString& chave);
Catalogos lerCatalogos(const QJsonObject& catalogos);

Estado lerEstado(const QJsonObject& item);
// Só a parte ao vivo (tráfego e idade) de um enlace da resposta de estado.
void lerEnlaceAoVivo(const QJsonObject& item, Enlace& enlace);
CodigoNome lerCodigoNome(const QJsonObject& item);
Coleta lerColeta(const QJsonObject& item);
Credenciais lerCredenciais(const QJsonObject& item);
DispositivoCadastro lerDispositivoCadastro(const QJsonObject& item);

ItemPainel lerItemPainel(const QJsonObject& item);
Alerta lerAlerta(const QJsonObject& item);
// Texto de idade de um alerta ("há 5 s", "nunca coletado").
QString textoQuando(const QJsonValue& idadeSeg);
SerieMetrica lerSerieMetrica(const QJsonObject& series, const QString& chave);
SerieMetrica lerSerieDePontos(const QJsonArray& pontos, const QString& chave);

// Respostas inteiras, chamadas pelo cliente da API no sucesso de cada pedido.
void lerRespostaMapa(const QJsonObject& resposta, Mapa& mapa, Catalogos& catalogos,
                     PrefsMapa& prefs);
void lerPrefsSalvas(const QJsonObject& resposta, PrefsMapa& prefs);
void lerRespostaEstado(const QJsonObject& resposta, QHash<QString, Estado>& porNo,
                       QHash<int, Enlace>& porEnlace);
QList<DispositivoCadastro> lerInventario(const QJsonObject& resposta);
QList<ItemPainel> lerPainel(const QJsonObject& resposta);
QList<Alerta> lerAlertas(const QJsonObject& resposta);
SeriesDispositivo lerSeries(const QJsonObject& resposta, int dispositivo, int horas);

}
